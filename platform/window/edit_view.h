#pragma once

#include "command_target.h"
#include "engine_text.h"
#include "text_model.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPointer>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QPrinter;

namespace fw::platform {

class ChildFrame;
class Document;

// The edit view: a plain-text editor that fills its child frame and holds a document's whole text,
// with clipboard, undo, find and printing. Its text API speaks the engine's language: the text as
// UTF-8 bytes with each line's own line end, and byte offsets into it for selections and edits.
// Every conversion between byte offsets and editor positions goes through PositionOfByte and
// ByteOfPosition.
class EditView : public QPlainTextEdit, public CommandTarget
{
public:
    explicit EditView(QWidget* parent = nullptr);
    ~EditView() override;

    Document* GetDocument() const { return m_document; }
    void SetDocument(Document* document) { m_document = document; }
    ChildFrame* Frame() const;

    // The engine's text, kept up to date line by line as the text changes (EngineText).
    const std::string& GetWindowText() const;
    // Replaces the whole text (the engine's form). Clears the undo history and sends no change
    // notification.
    void SetWindowText(std::string_view text);

    // The file's bytes become the text (no change notification); FileBytes gives them back, byte
    // for byte when nothing was changed.
    void LoadFile(const QByteArray& bytes);
    QByteArray FileBytes() const;
    FileEncoding Encoding() const { return m_encoding; }
    // The line end of the lines the user makes: a line feed in a file whose line ends were all
    // line feeds when it was read, CR LF otherwise.
    LineEnd NewLineEnd() const { return Text().NewLineEnd(); }

    // Every carriage return that no line feed follows reads as CR LF in the engine's text from
    // now on. The editor keeps its lines, so a file that is not edited saves back as it was.
    void CompleteLoneCarriageReturns();

    // The selection as byte offsets (start before end).
    void GetSel(std::size_t& start, std::size_t& end) const;
    // Selects from `start` to `end` (byte offsets; the caret ends at `end`). Offsets inside a
    // character or a line end move back to its start; offsets past the end to the end. With
    // noScroll the view keeps its scroll position, otherwise the caret is scrolled into view.
    void SetSel(std::size_t start, std::size_t end, bool noScroll = false);
    // Removes the selection; the caret stays at the selection's end.
    void ClearSel();
    // Replaces the selection with `text` (the engine's form) as one edit that Undo takes back
    // (unless canUndo is false), then sends the change notification. The caret ends after it.
    void ReplaceSel(std::string_view text, bool canUndo = true);

    // Scrolls by whole lines (positive: down) without moving the caret.
    void LineScroll(int lines);
    void ScrollCaret();
    int ScrollPosition() const;
    void SetScrollPosition(int position);

    // Byte offset of the engine's text to an editor position and back.
    int PositionOfByte(std::size_t offset) const;
    std::size_t ByteOfPosition(int position) const;

    // Printing with the printer font; Print asks for a printer unless `direct`. True when a
    // document was sent to the printer.
    void SetPrinterFont(const QFont& font) { m_printerFont = font; }
    const QFont& PrinterFont() const { return m_printerFont; }
    void PrintTo(QPrinter& printer) const;
    bool OnFilePrint(bool direct);
    void OnFilePrintPreview();
    void OnEditFind();

    // Hooks of the document/view framework.
    virtual void OnInitialUpdate() {}
    virtual void OnActivateView(bool /*activate*/) {}
    // Sent when the user changed the text: typing, pasting, undoing, replacing the selection.
    // Not sent when the whole text is set.
    virtual void OnEditChange() {}
    // The frame is going: the view is about to leave its document. Nothing may refer to the view
    // afterwards.
    virtual void OnDestroy() {}

    // Shows the same text as `other` (a further window on one document): both edit one text.
    void ShareTextOf(const EditView& other);

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Files dropped from a file manager open as songs (WinApp::OnDropFiles); text dropped is
    // inserted as the editor does.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    EngineText& Text() const;
    void SetLines(const DecodedText& decoded);
    void UpdateTabStops();
    void KeepSelectionVisible();
    void NotifyChange();

    Document* m_document = nullptr;
    FileEncoding m_encoding = FileEncoding::Utf8;
    QFont m_printerFont;
    bool m_settingText = false;
    // The engine text of the document last asked for, looked up again when the document changes.
    mutable QTextDocument* m_textDocument = nullptr;
    mutable QPointer<EngineText> m_text;
};

} // namespace fw::platform
