/*
 * Builds a dialog from a template of controls, moves values between the controls and the dialog's
 * variables, and sends button clicks, Enter, Escape and the close box through OnButton. Create
 * builds the widgets once and registers them by id; Item and DataExchange look them up there, so
 * they find nothing before Create. UpdateData runs DoDataExchange in one direction, and the first
 * bad field stops the rest of the exchange. Sorted list boxes keep one order whether they are
 * filled in bulk or entry by entry, although the widget's own sorting is off after a bulk fill.
 */
#include "dialog.h"

#include "fonts.h"
#include "frames.h"
#include "message_box.h"
#include "standard_ids.h"
#include "win_app.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace fw::platform {
namespace {

// Created on first use, so it exists whenever SetBitmapProvider is called, even during static
// initialization.
Dialog::BitmapProvider& Bitmaps()
{
    static Dialog::BitmapProvider provider;
    return provider;
}

// The order of a sorted list box: without regard to case, then by case.
bool ListOrder(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// ListOrder, faster for texts of ASCII characters, which fold by themselves; the first other
// character hands the comparison to ListOrder.
bool FastListOrder(const QString& a, const QString& b)
{
    // Example: "Zebra" and "apple" are decided at z against a, so "apple" comes first. When all
    // shared characters fold alike, the shorter text comes first; at equal length the plain
    // comparison puts "A" before "a". Both rules agree with ListOrder, which is needed because
    // AddListString searches with ListOrder in a list sorted by this function.
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = pa[i].unicode();
        char16_t cb = pb[i].unicode();
        if (ca >= 0x80 || cb >= 0x80)
            return ListOrder(a, b);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<char16_t>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<char16_t>(cb - 'A' + 'a');
        if (ca != cb)
            return ca < cb;
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

void SortInListOrder(QStringList& texts)
{
    // The check is one linear pass, which spares the sort for texts that arrive in order already.
    if (!std::is_sorted(texts.begin(), texts.end(), FastListOrder))
        std::stable_sort(texts.begin(), texts.end(), FastListOrder);
}

// A list box entry ordered without regard to case, as sorted list boxes order them.
class SortedItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override { return ListOrder(text(), other.text()); }
};

bool IsSortedList(const QListWidget& list)
{
    return list.property("sorted").toBool();
}

// The width of the widest text in the list's font. Shaping every one of tens of thousands of
// texts takes long, so a text of printable ASCII is measured as the sum of its characters'
// advances (the most kerning can take off), and only the widest of those is shaped.
int WidestText(const QStringList& texts, const QFontMetrics& metrics)
{
    std::array<int, 128> advance{};
    for (char16_t c = 0x20; c < 0x7F; ++c)
        advance[c] = metrics.horizontalAdvance(QChar(c));
    int widest = 0;
    // Starts below zero so that even an empty text, with a sum of 0, becomes the candidate.
    int widestSum = -1;
    const QString* widestAscii = nullptr;
    for (const QString& text : texts) {
        int sum = 0;
        bool ascii = true;
        for (QChar c : text) {
            if (c.unicode() < 0x20 || c.unicode() >= 0x7F) {
                ascii = false;
                break;
            }
            sum += advance[c.unicode()];
        }
        if (!ascii) {
            widest = std::max(widest, metrics.horizontalAdvance(text));
        } else if (sum > widestSum) {
            widestSum = sum;
            widestAscii = &text;
        }
    }
    // The larger of the sum and the shaped width counts, so the result covers the other ASCII
    // texts too, which were only summed.
    if (widestAscii != nullptr)
        widest = std::max({widest, widestSum, metrics.horizontalAdvance(*widestAscii)});
    return widest;
}

// Lays out every entry at the size of the widest: an entry is one line of text in the list's
// font. Laying out each of tens of thousands of entries at its own size took a quarter of a
// second on every refill.
void LayOutAsOneSize(QListWidget& list, const QStringList& texts)
{
    // A list of uniform items takes its size from its last item.
    QListWidgetItem* last = list.item(list.count() - 1);
    if (last == nullptr)
        return;
    // Uniform first, so that asking for the natural size lays out one entry, not every one.
    list.setUniformItemSizes(true);
    const QFontMetrics metrics(list.font());
    const QSize natural = list.sizeHintForIndex(list.model()->index(list.count() - 1, 0));
    // What the item needs beyond its text. If the last entry is 46 wide and its text 40, the
    // margins are 6, and a widest text of 200 gives every entry a width of 206.
    const int margins = natural.width() - metrics.horizontalAdvance(last->text());
    last->setSizeHint(QSize(margins + WidestText(texts, metrics), natural.height()));
}

// The whole text as a whole number, as the field exchange reads one.
bool ParseInt(const QString& text, int& value)
{
    const std::string s = text.toStdString();
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    // A long may be wider than an int, so ERANGE alone is not enough: 3000000000 fits a 64-bit
    // long and is turned down here. `end == p` means that there were no digits.
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    // Only blanks may follow the number: "42 " is 42, "42x" fails. `value` is written only on
    // success.
    if (*end != '\0')
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DataExchange

void DataExchange::Fail(int id, const QString& message)
{
    // The message comes first, because its box takes the focus while it is open; afterwards the
    // focus goes to the bad field, with its text selected for retyping.
    MessageBox(message.toStdString(), MB_OK | MB_ICONEXCLAMATION);
    if (QWidget* w = m_dialog.Item(id)) {
        w->setFocus();
        if (auto* edit = dynamic_cast<QLineEdit*>(w))
            edit->selectAll();
    }
    // From here on the other exchange calls return at once, so the user sees one message at a
    // time. Fields exchanged before this one keep their new values.
    m_failed = true;
}

void DataExchange::Int(int id, int& value)
{
    IntRange(id, value, INT_MIN, INT_MAX);
}

// Loading shows the value without checking it; the range counts only when saving. A text that
// fails leaves `value` as it was.
void DataExchange::IntRange(int id, int& value, int min, int max)
{
    if (m_failed)
        return;
    auto* edit = m_dialog.ItemAs<QLineEdit>(id);
    if (edit == nullptr)
        return;
    if (!m_saving) {
        edit->setText(QString::number(value));
        return;
    }
    int parsed = 0;
    if (!ParseInt(edit->text(), parsed)) {
        Fail(id, QString::fromUtf8(kParseInt));
        return;
    }
    // With both limits at the ends of int there is no range to name, and ParseInt has already
    // checked that much.
    if ((min != INT_MIN || max != INT_MAX) && (parsed < min || parsed > max)) {
        Fail(id, QString::fromUtf8(kParseIntRange).arg(min).arg(max));
        return;
    }
    value = parsed;
}

// The widget's class decides how the text is read and written; an unknown id or another kind of
// widget leaves everything as it is. To choose an entry of a combo box that is not editable, use
// Index: setEditText has no effect there.
void DataExchange::Text(int id, QString& value)
{
    if (m_failed)
        return;
    QWidget* w = m_dialog.Item(id);
    if (auto* edit = dynamic_cast<QLineEdit*>(w)) {
        if (m_saving)
            value = edit->text();
        else
            edit->setText(value);
    } else if (auto* text = dynamic_cast<QTextEdit*>(w)) {
        if (m_saving) {
            value = text->toPlainText();
        } else {
            text->setPlainText(value);
            const Qt::Alignment align =
                text->property("centered").toBool() ? Qt::AlignHCenter : Qt::AlignLeft;
            // Alignment belongs to the paragraphs, not to the widget, so it is applied to the
            // whole document after the new text is in. BuildControls left the wish in the
            // "centered" property.
            QTextCursor all(text->document());
            all.select(QTextCursor::Document);
            QTextBlockFormat format;
            format.setAlignment(align);
            all.mergeBlockFormat(format);
        }
    } else if (auto* combo = dynamic_cast<QComboBox*>(w)) {
        if (m_saving)
            value = combo->currentText();
        else
            combo->setEditText(value);
    } else if (auto* label = dynamic_cast<QLabel*>(w)) {
        if (m_saving)
            value = label->text();
        else
            label->setText(value);
    }
}

// An index of -1 stands for no choice, in both directions.
void DataExchange::Index(int id, int& index)
{
    if (m_failed)
        return;
    QWidget* w = m_dialog.Item(id);
    if (auto* combo = dynamic_cast<QComboBox*>(w)) {
        if (m_saving)
            index = combo->currentIndex();
        else
            combo->setCurrentIndex(index);
    } else if (auto* list = dynamic_cast<QListWidget*>(w)) {
        if (m_saving)
            index = list->currentRow();
        else
            list->setCurrentRow(index);
    }
}

void DataExchange::ListText(int id, QString& value)
{
    if (m_failed)
        return;
    auto* list = m_dialog.ItemAs<QListWidget>(id);
    if (list == nullptr)
        return;
    if (m_saving) {
        QListWidgetItem* item = list->currentItem();
        // The current item is the one with the keyboard focus and need not be selected; without a
        // selected one the value becomes empty.
        value = item != nullptr && item->isSelected() ? item->text() : QString();
    } else {
        // MatchFixedString ignores case, so "abba" finds "ABBA". Without a match the selection
        // stays as it was.
        const auto found = list->findItems(value, Qt::MatchFixedString);
        if (!found.isEmpty())
            list->setCurrentItem(found.front());
    }
}

void DataExchange::Check(int id, bool& value)
{
    if (m_failed)
        return;
    if (auto* box = m_dialog.ItemAs<QCheckBox>(id)) {
        if (m_saving)
            value = box->isChecked();
        else
            box->setChecked(value);
    }
}

// ---------------------------------------------------------------------------------------------
// Dialog

void Dialog::SetBitmapProvider(BitmapProvider provider)
{
    // The provider is asked while a dialog builds its controls, so it has to be set before that
    // dialog's Create; pictures already built are not fetched again.
    Bitmaps() = std::move(provider);
}

// Only the window flags are set here; the controls wait for Create. CustomizeWindowHint turns off
// the default decorations, so the close box appears only when it is added below.
Dialog::Dialog(const DialogTemplate& dialogTemplate) : m_template(dialogTemplate)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (!(m_template.style & kDialogNoCloseBox))
        flags |= Qt::WindowCloseButtonHint;
    if (m_template.style & kDialogTopmost)
        flags |= Qt::WindowStaysOnTopHint | Qt::Tool;
    // Replaces the whole set: without a caption, the close box and topmost styles have no effect.
    if (m_template.style & kDialogNoCaption)
        flags = Qt::Dialog | Qt::FramelessWindowHint;
    setWindowFlags(flags);
}

Dialog::~Dialog() = default;

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height,
// rounded to the nearest pixel. With a base of 7 by 16, 50 units across are (350 + 2) / 4 = 88
// pixels and 14 units down are (224 + 4) / 8 = 28. BuildControls must have set the base first.
QRect Dialog::DialogUnitsToPixels(int x, int y, int width, int height) const
{
    auto dx = [this](int v) { return (v * m_baseX + 2) / 4; };
    auto dy = [this](int v) { return (v * m_baseY + 4) / 8; };
    return QRect(dx(x), dy(y), dx(width), dy(height));
}

void Dialog::BuildControls()
{
    const QFont font = LookAlikeFont(m_template.fontFace, m_template.pointSize);
    setFont(font);
    const QFontMetrics metrics(font);
    // The average width of the 52 letters, rounded: a total of 390 gives 390 / 26 = 15, and (15 +
    // 1) / 2 = 8.
    m_baseX =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
             26 +
         1) /
        2;
    m_baseY = metrics.height();
    setWindowTitle(m_template.caption);
    if (WinApp::DialogBackground().isValid()) {
        QPalette p = palette();
        p.setColor(QPalette::Window, WinApp::DialogBackground());
        p.setColor(QPalette::WindowText, WinApp::DialogText());
        setPalette(p);
        setAutoFillBackground(true);
    }
    const QRect client = DialogUnitsToPixels(0, 0, m_template.width, m_template.height);
    setFixedSize(client.size());

    for (const ControlTemplate& c : m_template.controls) {
        // Not const: a picture or a combo box changes its size below, before setGeometry uses it.
        QRect r = DialogUnitsToPixels(c.x, c.y, c.width, c.height);
        QWidget* w = nullptr;
        switch (c.kind) {
        case ControlKind::Static: {
            auto* label = new QLabel(c.text, this);
            label->setAlignment((c.style & kCentered)       ? Qt::AlignHCenter | Qt::AlignTop
                                : (c.style & kRightAligned) ? Qt::AlignRight | Qt::AlignTop
                                                            : Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
            w = label;
            break;
        }
        case ControlKind::Picture: {
            auto* label = new QLabel(this);
            if (Bitmaps()) {
                const QPixmap pixmap = Bitmaps()(c.image);
                label->setPixmap(pixmap);
                // A centered picture keeps the template's rectangle. Any other takes the picture's
                // size in logical pixels, so 200 pixels at a device ratio of 2 take up 100.
                if (c.style & kCenterImage)
                    label->setAlignment(Qt::AlignCenter);
                else
                    r.setSize(pixmap.deviceIndependentSize().toSize());
            }
            w = label;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(c.text, this);
            edit->setReadOnly(c.style & kReadOnly);
            if (c.style & kCentered)
                edit->setAlignment(Qt::AlignHCenter);
            w = edit;
            break;
        }
        case ControlKind::MultiLineEdit: {
            auto* edit = new QTextEdit(this);
            edit->setAcceptRichText(false);
            edit->setReadOnly(c.style & kReadOnly);
            // Remembered for DataExchange::Text, which formats the paragraphs each time it sets
            // the text.
            edit->setProperty("centered", bool(c.style & kCentered));
            edit->setLineWrapMode(QTextEdit::WidgetWidth);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            if (!(c.style & kBorder))
                edit->setFrameShape(QFrame::NoFrame);
            w = edit;
            break;
        }
        case ControlKind::Button:
        case ControlKind::DefaultButton: {
            auto* button = new QPushButton(c.text, this);
            // Inside a QDialog, Qt would make the buttons auto-default and let Enter press the
            // focused one. Here keyPressEvent picks the button from the template.
            button->setAutoDefault(false);
            button->setDefault(c.kind == ControlKind::DefaultButton);
            const int id = c.id;
            connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
            w = button;
            break;
        }
        case ControlKind::DropDownCombo:
        case ControlKind::DropListCombo: {
            auto* combo = new QComboBox(this);
            combo->setEditable(c.kind == ControlKind::DropDownCombo);
            combo->setInsertPolicy(QComboBox::NoInsert);
            // The template's height includes the opened list. At 96 pixels and a base height of 16
            // that is 6 lines, less one for the closed box: 5 entries. This has to come before the
            // height is replaced by the closed box's own.
            combo->setMaxVisibleItems(std::max(1, r.height() / std::max(1, m_baseY) - 1));
            r.setHeight(combo->sizeHint().height());
            w = combo;
            break;
        }
        case ControlKind::ListBox: {
            auto* list = new QListWidget(this);
            list->setSortingEnabled(c.style & kSorted);
            list->setVerticalScrollBarPolicy((c.style & kVScroll) ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
            // Outlives the widget's own sorting, which SetListStrings turns off; IsSortedList
            // reads this property to know that the order still has to be kept.
            list->setProperty("sorted", bool(c.style & kSorted));
            w = list;
            break;
        }
        case ControlKind::CheckBox:
            w = new QCheckBox(c.text, this);
            break;
        case ControlKind::GroupBox:
            w = new QGroupBox(c.text, this);
            break;
        }
        w->setGeometry(r);
        if (c.style & kHidden)
            w->hide();
        if (c.style & kDisabled)
            w->setEnabled(false);
        // A control with a negative id is shown but cannot be found through Item. If two controls
        // share an id, the later one is found. The dialog, as the parent, owns the widgets.
        if (c.id >= 0) {
            w->setObjectName(QStringLiteral("control%1").arg(c.id));
            m_items[c.id] = w;
        }
    }
}

bool Dialog::Create()
{
    if (m_created)
        return true;
    BuildControls();
    // Set before OnInitDialog runs, so a nested Create does not build the controls twice. Later
    // calls return true without initializing again.
    m_created = true;
    if ((m_template.style & kDialogCentered) && screen() != nullptr)
        move(screen()->availableGeometry().center() - rect().center());
    // The result of OnInitDialog is the result of Create; on false, DoModal returns IDCANCEL
    // without showing the dialog.
    return OnInitDialog();
}

int Dialog::DoModal()
{
    // Set before Create, so that an EndDialog called during initialization already takes the modal
    // path.
    m_modal = true;
    if (!Create())
        return IDCANCEL;
    if (m_template.style & kDialogCentered) {
        // Moves the dialog from the middle of the screen, where Create put it, to the middle of
        // the main frame. Without a main frame it stays where it is.
        if (WinApp::Current() != nullptr && WinApp::Current()->MainFrame() != nullptr)
            move(WinApp::Current()->MainFrame()->geometry().center() - rect().center());
    }
    return exec();
}

void Dialog::ToggleVisible()
{
    if (!m_created)
        return;
    if (isVisible()) {
        hide();
    } else {
        show();
        raise();
    }
}

QWidget* Dialog::Item(int id) const
{
    auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second;
}

bool Dialog::UpdateData(bool save)
{
    // The exchange object lives for one pass, so a failure does not carry over to the next.
    DataExchange dx(*this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

QListWidgetItem* Dialog::AddListString(int id, const QString& text)
{
    auto* list = ItemAs<QListWidget>(id);
    if (list == nullptr)
        return nullptr;
    if (list->isSortingEnabled()) {
        // A SortedItem, because the widget sorts with the item's operator<, and a plain item would
        // not follow ListOrder.
        auto* item = new SortedItem(text);
        list->addItem(item); // the widget puts it in its place
        return item;
    }
    int row = list->count();
    if (IsSortedList(*list)) {
        // After the last entry that does not come after the text.
        int low = 0;
        // Binary search over the range from `low` to `row`. For "D" among A, C, E: the middle is
        // C, so `low` becomes 2; then the middle is E, so `row` becomes 2, and D goes in front of
        // E. An equal text goes after its equals.
        while (low < row) {
            const int middle = low + (row - low) / 2;
            if (ListOrder(text, list->item(middle)->text()))
                row = middle;
            else
                low = middle + 1;
        }
    }
    // An entry may be wider than the size all entries were laid out at.
    if (list->uniformItemSizes()) {
        list->setUniformItemSizes(false);
        // This item carries the size that LayOutAsOneSize gave to all entries; an invalid size
        // lets it be measured on its own again. It has to be found before the insertion, which may
        // put another item last.
        if (QListWidgetItem* last = list->item(list->count() - 1))
            last->setSizeHint(QSize());
    }
    list->insertItem(row, text);
    return list->item(row);
}

// Replaces the entries; `texts` is a copy, so sorting it leaves the caller's list alone. Item
// pointers from AddListString are invalid afterwards, since clear() deletes the items.
void Dialog::SetListStrings(int id, QStringList texts)
{
    auto* list = ItemAs<QListWidget>(id);
    if (list == nullptr)
        return;
    if (IsSortedList(*list))
        SortInListOrder(texts);
    // From now on the list keeps its order itself: the widget's sorting would place each of
    // tens of thousands of entries on its own.
    list->setSortingEnabled(false);
    list->setUpdatesEnabled(false);
    list->clear();
    list->addItems(texts); // one insertion for them all
    LayOutAsOneSize(*list, texts);
    list->setUpdatesEnabled(true);
}

bool Dialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void Dialog::OnOK()
{
    // On a bad field the dialog stays open, with the focus where Fail put it.
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void Dialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// A modal dialog leaves exec() with `result`. Otherwise the window is only hidden and `result` is
// dropped; its controls keep their contents for the next ToggleVisible. It calls done() because
// accept() and reject() lead back to OnButton.
void Dialog::EndDialog(int result)
{
    if (m_modal)
        QDialog::done(result);
    else
        hide();
}

void Dialog::OnButton(int id)
{
    // A handler registered for the id comes first and replaces the default, so a handler for IDOK
    // or IDCANCEL has to close the dialog itself.
    if (OnCmdMsg(id, nullptr))
        return;
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
}

void Dialog::reject()
{
    // QDialog's own ways of dismissing a dialog arrive here, so they run the same Cancel handling
    // as a click.
    OnButton(IDCANCEL);
}

void Dialog::accept()
{
    OnButton(IDOK);
}

// Only keys that the focused control has not used arrive here; an editable multi-line edit, for
// one, keeps Enter for its line breaks.
void Dialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        OnButton(IDCANCEL);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        int id = IDOK;
        for (const ControlTemplate& c : m_template.controls) {
            if (c.kind == ControlKind::DefaultButton) {
                id = c.id;
                break;
            }
        }
        // Enter presses the default button as a click would: never while it is disabled.
        const QWidget* button = Item(id);
        // If no control has the id, the command still runs, so a dialog without an OK button can
        // handle Enter as IDOK.
        if (button == nullptr || button->isEnabled())
            OnButton(id);
        return;
    }
    QDialog::keyPressEvent(event);
}

void Dialog::closeEvent(QCloseEvent* event)
{
    // The program's end closes every window.
    if (WinApp::Current() != nullptr && WinApp::Current()->Ending()) {
        // Accepted without going through OnButton, so no Cancel handler can hold up the end of the
        // program.
        event->accept();
        return;
    }
    // The close box is Cancel; the dialog itself decides whether it goes.
    event->ignore();
    OnButton(IDCANCEL);
}

} // namespace fw::platform
