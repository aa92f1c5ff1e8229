#include "dialog.h"

#include "fonts.h"
#include "frames.h"
#include "message_box.h"
#include "standard_ids.h"
#include "win_app.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace fw::platform {
namespace {

Dialog::BitmapProvider& Bitmaps()
{
    static Dialog::BitmapProvider provider;
    return provider;
}

// A list box entry ordered without regard to case, as sorted list boxes order them.
class SortedItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override
    {
        const int c = text().compare(other.text(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : text() < other.text();
    }
};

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
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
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
    MessageBox(message.toStdString(), MB_OK | MB_ICONEXCLAMATION);
    if (QWidget* w = m_dialog.Item(id)) {
        w->setFocus();
        if (auto* edit = dynamic_cast<QLineEdit*>(w))
            edit->selectAll();
    }
    m_failed = true;
}

void DataExchange::Int(int id, int& value)
{
    IntRange(id, value, INT_MIN, INT_MAX);
}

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
    if ((min != INT_MIN || max != INT_MAX) && (parsed < min || parsed > max)) {
        Fail(id, QString::fromUtf8(kParseIntRange).arg(min).arg(max));
        return;
    }
    value = parsed;
}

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
        value = item != nullptr && item->isSelected() ? item->text() : QString();
    } else {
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
    Bitmaps() = std::move(provider);
}

Dialog::Dialog(const DialogTemplate& dialogTemplate) : m_template(dialogTemplate)
{
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    if (m_template.style & kDialogTopmost)
        flags |= Qt::WindowStaysOnTopHint | Qt::Tool;
    if (m_template.style & kDialogNoCaption)
        flags = Qt::Dialog | Qt::FramelessWindowHint;
    setWindowFlags(flags);
}

Dialog::~Dialog() = default;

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
    m_created = true;
    if ((m_template.style & kDialogCentered) && screen() != nullptr)
        move(screen()->availableGeometry().center() - rect().center());
    return OnInitDialog();
}

int Dialog::DoModal()
{
    m_modal = true;
    if (!Create())
        return IDCANCEL;
    if (m_template.style & kDialogCentered) {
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
    DataExchange dx(*this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

QListWidgetItem* Dialog::AddListString(int id, const QString& text)
{
    auto* list = ItemAs<QListWidget>(id);
    if (list == nullptr)
        return nullptr;
    auto* item = new SortedItem(text);
    list->addItem(item);
    return item;
}

bool Dialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void Dialog::OnOK()
{
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void Dialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void Dialog::EndDialog(int result)
{
    if (m_modal)
        QDialog::done(result);
    else
        hide();
}

void Dialog::OnButton(int id)
{
    if (OnCmdMsg(id, nullptr))
        return;
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
}

void Dialog::reject()
{
    OnButton(IDCANCEL);
}

void Dialog::accept()
{
    OnButton(IDOK);
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        OnButton(IDCANCEL);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (const ControlTemplate& c : m_template.controls) {
            if (c.kind == ControlKind::DefaultButton) {
                OnButton(c.id);
                return;
            }
        }
        OnButton(IDOK);
        return;
    }
    QDialog::keyPressEvent(event);
}

void Dialog::closeEvent(QCloseEvent* event)
{
    // The close box is Cancel; the dialog itself decides whether it goes.
    event->ignore();
    OnButton(IDCANCEL);
}

} // namespace fw::platform
