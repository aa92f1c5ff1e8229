/*
 * Keeps an editor's text and the engine's byte form of it in step, and runs the edit, print and
 * drop actions on it. LoadFile and SetWindowText decode their input and pass it to SetLines, which
 * fills the editor and stores each line's end in the user state of its text block; ReplaceSel does
 * the same for a part of the text. Those states are what FileBytes writes back. m_settingText is
 * set while code changes the text, so that textChanged sends no notification then. Selections
 * cross between byte offsets and editor positions through PositionOfByte and ByteOfPosition, which
 * both search the engine's line table.
 */
#include "edit_view.h"

#include "accelerators.h"
#include "document.h"
#include "find_dialog.h"
#include "frames.h"
#include "platform/contrast_logic.h"
#include "printing.h"
#include "standard_ids.h"
#include "win_app.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <memory>

namespace fw::platform {
namespace {

// UTF-8 length of one character starting at p[i] (a surrogate pair counts as one, 4 bytes).
int Utf8Length(const QChar* p, qsizetype i, qsizetype n, int& units)
{
    // `units` tells the caller how many UTF-16 units to step over. U+0041 takes 1 byte, U+00E9 2
    // and U+20AC 3, each in one unit; U+1F600 takes 4 bytes in two units. A surrogate without its
    // partner counts as 3 bytes.
    const char16_t c = p[i].unicode();
    units = 1;
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate()) {
        units = 2;
        return 4;
    }
    return 3;
}

} // namespace

EditView::EditView(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFrameShape(QFrame::NoFrame);
    UpdateTabStops();
    KeepSelectionVisible();
    // The engine text follows the document's change notification, which comes before this one.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            NotifyChange();
    });

    OnCommand(ID_EDIT_CUT, [this] { cut(); });
    OnCommand(ID_EDIT_COPY, [this] { copy(); });
    OnCommand(ID_EDIT_PASTE, [this] { paste(); });
    OnCommand(ID_EDIT_UNDO, [this] { undo(); });
    // Clear deletes the selection without touching the clipboard, unlike Cut.
    OnCommand(ID_EDIT_CLEAR, [this] { textCursor().removeSelectedText(); });
    OnCommand(ID_EDIT_FIND, [this] { OnEditFind(); });
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(false); });
    OnCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(true); });
    OnCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    auto selection = [this](CmdUI& ui) { ui.Enable(textCursor().hasSelection()); };
    OnUpdateCommand(ID_EDIT_COPY, selection);
    OnUpdateCommand(ID_EDIT_CUT,
                    [this](CmdUI& ui) { ui.Enable(textCursor().hasSelection() && !isReadOnly()); });
    OnUpdateCommand(ID_EDIT_CLEAR,
                    [this](CmdUI& ui) { ui.Enable(textCursor().hasSelection() && !isReadOnly()); });
    OnUpdateCommand(ID_EDIT_PASTE, [this](CmdUI& ui) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        ui.Enable(!isReadOnly() && data != nullptr && data->hasText());
    });
    OnUpdateCommand(ID_EDIT_UNDO,
                    [this](CmdUI& ui) { ui.Enable(!isReadOnly() && document()->isUndoAvailable()); });
}

EditView::~EditView() = default;

ChildFrame* EditView::Frame() const
{
    // The search starts at the parent and climbs, so the frame need not be the direct parent; a
    // view outside any child frame gives null.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* frame = dynamic_cast<ChildFrame*>(w))
            return frame;
    return nullptr;
}

void EditView::UpdateTabStops()
{
    // The editor takes the distance in pixels, so it holds for one font only: a space 7 pixels
    // wide gives stops 56 pixels apart. changeEvent therefore calls this again when the font
    // changes.
    setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')) * 8);
}

void EditView::KeepSelectionVisible()
{
    // The selection shows the chord that plays while the focus is in a tool window (the audio
    // panel): it keeps the colours of the active window, whatever the desktop's theme gives an
    // inactive one, and its text is black or white, whichever reads better on the desktop's
    // highlight, when the theme's own text colour does not read well on it.
    QPalette p = palette();
    const QColor highlight = p.color(QPalette::Active, QPalette::Highlight);
    QColor text = p.color(QPalette::Active, QPalette::HighlightedText);
    const Rgb back{highlight.red(), highlight.green(), highlight.blue()};
    if (ContrastRatio(back, {text.red(), text.green(), text.blue()}) < kTextContrast)
        text = ContrastRatio(back, {0, 0, 0}) > ContrastRatio(back, {255, 255, 255}) ? QColor(Qt::black)
                                                                                     : QColor(Qt::white);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, text);
    }
    setPalette(p);
}

void EditView::dragEnterEvent(QDragEnterEvent* e)
{
    // Files are caught before the editor sees the drag; anything else keeps the editor's own
    // handling. Enter, move and drop apply the same test, so a drag is treated alike from start to
    // end.
    if (!DroppedFiles(e->mimeData()).isEmpty()) {
        e->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragEnterEvent(e);
}

void EditView::dragMoveEvent(QDragMoveEvent* e)
{
    if (!DroppedFiles(e->mimeData()).isEmpty()) {
        e->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragMoveEvent(e);
}

void EditView::dropEvent(QDropEvent* e)
{
    const QStringList files = DroppedFiles(e->mimeData());
    if (files.isEmpty()) {
        QPlainTextEdit::dropEvent(e);
        return;
    }
    e->acceptProposedAction();
    // The editor's own drag handling would still show its drop caret.
    QDragLeaveEvent leave;
    QPlainTextEdit::dragLeaveEvent(&leave);
    if (WinApp* app = WinApp::Current())
        app->OnDropFiles(files);
}

void EditView::changeEvent(QEvent* e)
{
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        UpdateTabStops();
}

bool EditView::event(QEvent* e)
{
    // Keys of the accelerator table belong to the table, not to the editor.
    if (e->type() == QEvent::ShortcutOverride && IsAcceleratorKey(*static_cast<QKeyEvent*>(e))) {
        // An accepted ShortcutOverride would make the key ordinary input of the editor. Ignoring
        // it leaves the key to the shortcuts, and returning true keeps the base class from
        // claiming it for its own editing keys.
        e->ignore();
        return true;
    }
    return QPlainTextEdit::event(e);
}

EngineText& EditView::Text() const
{
    // The pointer to the engine text turns null when that object is destroyed, so the lookup is
    // repeated even if a new document happens to lie at the old address.
    if (document() != m_textDocument || m_text.isNull()) {
        m_textDocument = document();
        m_text = &EngineText::Of(*m_textDocument);
    }
    return *m_text;
}

void EditView::SetLines(const DecodedText& decoded)
{
    EngineText& text = Text();
    // Setting the text changes the document before the line ends are in place. The engine text is
    // suspended until every block has its state, then built once as a whole.
    text.Suspend();
    m_settingText = true;
    setPlainText(decoded.text);
    std::size_t i = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next(), ++i)
        b.setUserState(i < decoded.lineEnds.size() ? static_cast<int>(decoded.lineEnds[i]) : -1);
    m_settingText = false;
    text.Rebuild();
}

void EditView::LoadFile(const QByteArray& bytes)
{
    DecodedText decoded = DecodeFileText(bytes);
    // The encoding is kept because FileBytes needs it to write the text back in the same form.
    m_encoding = decoded.encoding;
    Text().SetNewLineEnd(decoded.newLineEnd);
    SetLines(decoded);
}

QByteArray EditView::FileBytes() const
{
    // The bytes are put together from the blocks, not taken from GetWindowText, whose text may
    // have lone carriage returns completed to CR LF.
    const EngineText& engineText = Text();
    QString text;
    std::vector<LineEnd> ends;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (b != document()->begin()) {
            text.append(QLatin1Char('\n'));
            // A line end belongs to the line before it, so it is read from the previous block;
            // three blocks give two line ends.
            ends.push_back(engineText.LineEndOf(b.previous().userState()));
        }
        text.append(b.text());
    }
    return EncodeFileText(text, ends, m_encoding);
}

void EditView::ShareTextOf(const EditView& other)
{
    // Each view holds its own encoding, so sharing the text does not bring it along.
    m_encoding = other.m_encoding;
    // Showing the text in another window is no change of it.
    m_settingText = true;
    setDocument(other.document());
    m_settingText = false;
}

void EditView::SetWindowText(std::string_view text)
{
    SetLines(DecodeEngineText(std::string(text)));
}

void EditView::CompleteLoneCarriageReturns()
{
    Text().CompleteLoneCarriageReturns();
}

const std::string& EditView::GetWindowText() const
{
    return Text().Bytes();
}

int EditView::PositionOfByte(std::size_t offset) const
{
    const auto& lines = Text().Lines();
    // Finds the first line that starts after the offset; the line before it holds the offset. With
    // lines "ab" (CR LF) and "cé", the lines start at bytes 0 and 4 and at positions 0 and 3.
    auto it = std::upper_bound(
        lines.begin(), lines.end(), offset,
        [](std::size_t value, const EngineText::Line& line) { return value < line.byteStart; });
    if (it == lines.begin())
        return 0;
    const EngineText::Line& line = *(it - 1);
    const std::size_t within = offset - line.byteStart;
    // In an ASCII line bytes and positions run alike. The limit puts an offset within the line end
    // at the end of the line's text: in "ab" with CR LF, offset 3 gives position 2.
    if (line.ascii)
        return line.position +
               static_cast<int>(std::min<std::size_t>(within, static_cast<std::size_t>(line.length)));
    const QString t = document()->findBlock(line.position).text();
    std::size_t bytes = 0;
    qsizetype i = 0;
    while (i < t.size()) {
        int units = 1;
        const int len = Utf8Length(t.constData(), i, t.size(), units);
        // A character that would run past the offset is not counted, so the result is its start.
        // In "cé" starting at byte 4 and position 3, offset 6 lies inside the é: c takes 1 byte, é
        // would make 3, more than 2, so the position is 4.
        if (bytes + static_cast<std::size_t>(len) > within)
            break;
        bytes += static_cast<std::size_t>(len);
        i += units;
    }
    return line.position + static_cast<int>(i);
}

std::size_t EditView::ByteOfPosition(int position) const
{
    const auto& lines = Text().Lines();
    auto it = std::upper_bound(lines.begin(), lines.end(), position,
                               [](int value, const EngineText::Line& line) { return value < line.position; });
    if (it == lines.begin())
        return 0;
    const EngineText::Line& line = *(it - 1);
    // A position past the line's text counts as its end, before the line end.
    const int within = std::min(position - line.position, line.length);
    if (line.ascii)
        return line.byteStart + static_cast<std::size_t>(within);
    const QString t = document()->findBlock(line.position).text();
    std::size_t bytes = 0;
    qsizetype i = 0;
    // Adds up the bytes of the characters before the position. For "cé" at byte 4 and position 3,
    // position 5 gives 4 + 1 + 2 = 7. A position between the halves of a surrogate pair counts the
    // whole character.
    while (i < within) {
        int units = 1;
        bytes += static_cast<std::size_t>(Utf8Length(t.constData(), i, t.size(), units));
        i += units;
    }
    return line.byteStart + bytes;
}

void EditView::GetSel(std::size_t& start, std::size_t& end) const
{
    const QTextCursor c = textCursor();
    start = ByteOfPosition(c.selectionStart());
    end = ByteOfPosition(c.selectionEnd());
}

void EditView::SetSel(std::size_t start, std::size_t end, bool noScroll)
{
    // Read before the cursor is set, so that any scrolling this causes can be taken back.
    const int scroll = ScrollPosition();
    QTextCursor c(document());
    c.setPosition(PositionOfByte(start));
    c.setPosition(PositionOfByte(end), QTextCursor::KeepAnchor);
    setTextCursor(c);
    if (noScroll)
        SetScrollPosition(scroll);
    else
        ensureCursorVisible();
}

void EditView::ClearSel()
{
    QTextCursor c = textCursor();
    c.clearSelection();
    setTextCursor(c);
}

void EditView::ReplaceSel(std::string_view text, bool canUndo)
{
    const DecodedText decoded = DecodeEngineText(std::string(text));
    QTextCursor c = textCursor();
    // Remembered as a number, which the edit leaves valid because it changes nothing before the
    // selection's start.
    const int startBlock = document()->findBlock(c.selectionStart()).blockNumber();
    // The line end after the selection ends up after the last inserted line.
    const int endState = document()->findBlock(c.selectionEnd()).userState();
    // Holds back the notification from textChanged; the one at the end is sent when text, line
    // ends and caret are all in place.
    m_settingText = true;
    c.beginEditBlock();
    c.insertText(decoded.text);
    c.endEditBlock();
    // Each inserted line end goes to its line, and the line after them takes the saved one.
    // Putting "x", LF, "y" over a whole line that ended in CR LF gives "x" with LF and "y" with CR
    // LF. Without inserted line ends the first line takes the saved end, as when two lines are
    // joined.
    QTextBlock b = document()->findBlockByNumber(startBlock);
    for (std::size_t i = 0; i < decoded.lineEnds.size() && b.isValid(); ++i, b = b.next())
        b.setUserState(static_cast<int>(decoded.lineEnds[i]));
    if (b.isValid())
        b.setUserState(endState);
    // Line ends are no change of the document's text: the lines that got them are read anew.
    Text().RefreshBlocks(startBlock, b.isValid() ? b.blockNumber() : document()->blockCount() - 1);
    m_settingText = false;
    setTextCursor(c);
    // This drops the whole undo history, not just this edit.
    if (!canUndo)
        document()->clearUndoRedoStacks(QTextDocument::UndoStack);
    NotifyChange();
}

void EditView::NotifyChange()
{
    OnEditChange();
}

void EditView::LineScroll(int lines)
{
    QScrollBar* bar = verticalScrollBar();
    // The bar of a plain-text editor counts lines, not pixels, and keeps the value within its
    // range.
    bar->setValue(bar->value() + lines);
}

void EditView::ScrollCaret()
{
    ensureCursorVisible();
}

int EditView::ScrollPosition() const
{
    return verticalScrollBar()->value();
}

void EditView::SetScrollPosition(int position)
{
    verticalScrollBar()->setValue(position);
}

void EditView::PrintTo(QPrinter& printer) const
{
    // The printer font is set on a copy, so the text on screen keeps its own font and layout.
    std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setDefaultFont(m_printerFont);
    copy->print(&printer);
}

bool EditView::OnFilePrint(bool direct)
{
    QPrinter& printer = SharedPrinter();
    // A direct print skips the dialog and uses the shared printer as it is set at the moment.
    if (!direct && !RunPrintDialog(printer, window()))
        return false;
    if (!printer.isValid())
        return false;
    PrintTo(printer);
    return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

void EditView::OnFilePrintPreview()
{
    QPrintPreviewDialog preview(&SharedPrinter(), window());
    // The preview asks for the pages again whenever its settings change, and each request prints a
    // fresh copy of the text.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { PrintTo(*printer); });
    preview.exec();
}

void EditView::OnEditFind()
{
    FindDialog::Instance().OpenFor(this);
}

} // namespace fw::platform
