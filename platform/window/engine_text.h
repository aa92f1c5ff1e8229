#pragma once

#include "text_model.h"

#include <QObject>
#include <cstddef>
#include <string>
#include <vector>

class QTextBlock;
class QTextDocument;

namespace fw::platform {

// The engine's form of an editor document: its text as UTF-8 bytes with each line's own line end,
// and the table of its lines that maps byte offsets to editor positions and back. It is kept up
// to date line by line from the document's change notifications, so that a key press costs the
// lines it touched, not the whole text. One per document, shared by every view on it.
//
// A line's end comes from its block's user state (a LineEnd); a block without one (a line the
// user made) ends as new lines end in this document.
class EngineText : public QObject
{
public:
    struct Line
    {
        std::size_t byteStart; // offset of the line's first byte in the text
        int position;          // editor position of its first character
        int length;            // characters (UTF-16 units) without the line end
        bool ascii;            // every character below 0x80: bytes and positions go one for one
    };

    // The engine text of `document`, made on first use; it lives as long as the document.
    static EngineText& Of(QTextDocument& document);

    const std::string& Bytes() const { return m_bytes; }
    const std::vector<Line>& Lines() const { return m_lines; }

    LineEnd NewLineEnd() const { return m_newLineEnd; }
    void SetNewLineEnd(LineEnd end);
    // The line end a block's user state stands for, and its bytes in the engine's text.
    LineEnd LineEndOf(int userState) const;
    const char* EngineLineEnd(int userState) const;

    // From now on every carriage return that no line feed follows reads as CR LF, as the engine
    // wants it; the document keeps them, so an unedited file saves back as it was.
    void CompleteLoneCarriageReturns();

    // Changes to the document are not followed until Rebuild: for replacing the whole text and
    // its line ends at once.
    void Suspend() { m_suspended = true; }
    // The whole text anew from the document.
    void Rebuild();
    // The lines of blocks `first` to `last` (block numbers) anew, after their line ends changed.
    void RefreshBlocks(int first, int last);

    // The text as a rebuild from the document gives it, without keeping it: what the kept text
    // must always equal.
    std::string BuildFromDocument() const;

private:
    explicit EngineText(QTextDocument& document);

    void OnContentsChange(int position, int removed, int added);
    // Replaces lines `first` to `last` of the table with those of the blocks `from` to `to`; the
    // lines after them move by `positionShift` characters.
    bool ReplaceLines(std::size_t first, std::size_t last, const QTextBlock& from, const QTextBlock& to,
                      int positionShift);
    std::size_t LineAt(int position) const;

    QTextDocument& m_document;
    std::string m_bytes;
    std::vector<Line> m_lines;
    LineEnd m_newLineEnd = LineEnd::CrLf;
    bool m_completeLoneReturns = false;
    bool m_suspended = false;
};

} // namespace fw::platform
