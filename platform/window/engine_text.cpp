/*
 * Keeps a UTF-8 copy of a QTextDocument in step with its edits, together with a table that ties
 * byte offsets to editor positions line by line. An edit arrives through contentsChange, is
 * matched to old table lines and new document blocks, and goes to ReplaceLines, which splices the
 * bytes and the table. If the result does not fit the document, Rebuild makes both anew. The two
 * must change together, because the table's offsets index into the bytes.
 */
#include "engine_text.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace fw::platform {
namespace {

constexpr char16_t kBlockSeparator = 0x2029; // between blocks in the document's raw text
const QString kObjectName = QStringLiteral("fw_engine_text");

// Appends the UTF-8 form of `text` and says whether it was all ASCII.
bool AppendUtf8(std::string& out, QStringView text)
{
    // Gathers the bits above the ASCII range over the whole text: 'A' (0x41) adds nothing, while
    // U+00E9 leaves 0x80 set and sends the text to the full conversion. An empty text counts as
    // ASCII.
    char16_t high = 0;
    for (QChar c : text)
        high |= c.unicode() & 0xFF80;
    if (high == 0) {
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i)
            out[at + static_cast<std::size_t>(i)] = static_cast<char>(text[i].unicode());
        return true;
    }
    const QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    return false;
}

} // namespace

// The object is found again as a named child of the document, so no separate registry has to be
// kept. The class declares no Q_OBJECT, hence the dynamic_cast after the name test.
EngineText& EngineText::Of(QTextDocument& document)
{
    for (QObject* child : document.children())
        if (child->objectName() == kObjectName)
            if (auto* text = dynamic_cast<EngineText*>(child))
                return *text;
    return *new EngineText(document);
}

EngineText::EngineText(QTextDocument& document) : QObject(&document), m_document(document)
{
    setObjectName(kObjectName);
    connect(&document, &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { OnContentsChange(position, removed, added); });
    Rebuild();
}

void EngineText::SetNewLineEnd(LineEnd end)
{
    if (end == m_newLineEnd)
        return;
    m_newLineEnd = end;
    Rebuild();
}

LineEnd EngineText::LineEndOf(int userState) const
{
    // A state that is none of these values, such as the -1 Qt gives a block with no state set,
    // falls back to the document's new line end.
    switch (userState) {
    case static_cast<int>(LineEnd::CrLf):
    case static_cast<int>(LineEnd::Lf):
    case static_cast<int>(LineEnd::Cr):
    case static_cast<int>(LineEnd::ParagraphSeparator):
        return static_cast<LineEnd>(userState);
    default:
        return m_newLineEnd;
    }
}

const char* EngineText::EngineLineEnd(int userState) const
{
    const LineEnd end = LineEndOf(userState);
    return end == LineEnd::Cr && m_completeLoneReturns ? LineEndBytes(LineEnd::CrLf) : LineEndBytes(end);
}

void EngineText::CompleteLoneCarriageReturns()
{
    if (m_completeLoneReturns)
        return;
    m_completeLoneReturns = true;
    for (QTextBlock b = m_document.begin(); b.isValid(); b = b.next()) {
        // The last block's line end is not written to the text, so a lone return there needs no
        // rebuild. LineEndOf is asked because EngineLineEnd would already answer CR LF now that
        // the flag is set.
        if (b.next().isValid() && LineEndOf(b.userState()) == LineEnd::Cr) {
            Rebuild();
            return;
        }
    }
}

std::string EngineText::BuildFromDocument() const
{
    std::string text;
    for (QTextBlock b = m_document.begin(); b.isValid(); b = b.next()) {
        AppendUtf8(text, b.text());
        if (b.next().isValid())
            text += EngineLineEnd(b.userState());
    }
    return text;
}

void EngineText::Rebuild()
{
    // A rebuild reads the whole document, so it also ends a suspension, including when
    // SetNewLineEnd is what called it.
    m_suspended = false;
    m_bytes.clear();
    m_lines.clear();
    m_lines.reserve(static_cast<std::size_t>(m_document.blockCount()));
    // The document's raw text, in which U+2029 separates the blocks, converted in one go; asking
    // each block for its text and position would cost a tree walk per line.
    const QString raw = m_document.toRawText();
    // Room for ASCII text with two-byte line ends: "ab" and "cd" give 5 raw characters plus 2
    // blocks, 7 in all, for the 6 bytes of "ab\r\ncd".
    m_bytes.reserve(static_cast<std::size_t>(raw.size()) + static_cast<std::size_t>(m_document.blockCount()));
    const QChar* chars = raw.constData();
    const qsizetype size = raw.size();
    qsizetype from = 0;
    QTextBlock block = m_document.begin();
    while (block.isValid()) {
        qsizetype to = from;
        while (to < size && chars[to].unicode() != kBlockSeparator)
            ++to;
        const std::size_t byteStart = m_bytes.size();
        const bool ascii = AppendUtf8(m_bytes, QStringView(chars + from, to - from));
        m_lines.push_back(Line{byteStart, static_cast<int>(from), static_cast<int>(to - from), ascii});
        // The line end belongs to the block being left, so its state is read before moving on, and
        // it is written only if another block follows.
        const int state = block.userState();
        block = block.next();
        if (block.isValid())
            m_bytes += EngineLineEnd(state);
        from = to + 1;
    }
}

std::size_t EngineText::LineAt(int position) const
{
    // Finds the first line that starts after the position and steps back one. With lines at 0, 4
    // and 9, position 4 gives index 1 and position 8 does too.
    const auto it = std::upper_bound(m_lines.begin(), m_lines.end(), position,
                                     [](int value, const Line& line) { return value < line.position; });
    return it == m_lines.begin() ? 0 : static_cast<std::size_t>(it - m_lines.begin() - 1);
}

bool EngineText::ReplaceLines(std::size_t first, std::size_t last, const QTextBlock& from,
                              const QTextBlock& to, int positionShift)
{
    // Expects `first` and `last` to be valid indexes into the table. A false from here leaves
    // everything as it was, but a false further down comes after the splice, so the caller has to
    // rebuild.
    if (from.blockNumber() != static_cast<int>(first) || to.blockNumber() < from.blockNumber())
        return false;
    const std::size_t byteFrom = m_lines[first].byteStart;
    // The next line's start lies past the line end of `last`, so that line end is replaced as
    // well.
    const std::size_t byteTo = last + 1 < m_lines.size() ? m_lines[last + 1].byteStart : m_bytes.size();

    std::string bytes;
    std::vector<Line> lines;
    for (QTextBlock b = from;; b = b.next()) {
        const QString text = b.text();
        const std::size_t byteStart = byteFrom + bytes.size();
        const bool ascii = AppendUtf8(bytes, text);
        lines.push_back(Line{byteStart, b.position(), static_cast<int>(text.size()), ascii});
        if (b.next().isValid())
            bytes += EngineLineEnd(b.userState());
        if (b == to)
            break;
    }
    m_bytes.replace(byteFrom, byteTo - byteFrom, bytes);

    // Signed, because a change can shrink the text. Typing one letter into "ab" of "ab\r\ncd"
    // replaces 4 bytes with 5, so the second line moves from byte 4 to 5 and from position 3 to 4.
    const auto byteShift =
        static_cast<std::ptrdiff_t>(bytes.size()) - static_cast<std::ptrdiff_t>(byteTo - byteFrom);
    const std::size_t newLast = first + lines.size() - 1;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(first),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(first), lines.begin(), lines.end());
    for (std::size_t i = newLast + 1; i < m_lines.size(); ++i) {
        m_lines[i].byteStart =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(m_lines[i].byteStart) + byteShift);
        m_lines[i].position += positionShift;
    }
    // A wrong count means the reported range did not cover the blocks that really came or went.
    if (m_lines.size() != static_cast<std::size_t>(m_document.blockCount()))
        return false;
    // The first line after the change must sit where its block does; a cheap check that the
    // change was read as the document made it.
    if (newLast + 1 < m_lines.size())
        return m_lines[newLast + 1].position ==
               m_document.findBlockByNumber(static_cast<int>(newLast) + 1).position();
    return true;
}

void EngineText::OnContentsChange(int position, int removed, int added)
{
    if (m_suspended)
        return;
    if (m_lines.empty()) {
        Rebuild();
        return;
    }
    // The document may report a change that reaches one character past its end.
    const int last = std::max(0, m_document.characterCount() - 1);
    // The table still describes the text before the change while the document already holds the
    // new one. The old range therefore ends at position + removed in the table, and the new range
    // at position + added in the document.
    const std::size_t first = LineAt(position);
    const std::size_t lastOld = LineAt(position + removed);
    QTextBlock from = m_document.findBlock(std::min(position, last));
    QTextBlock to = m_document.findBlock(std::min(position + added, last));
    if (!from.isValid() || !to.isValid() || !ReplaceLines(first, lastOld, from, to, added - removed))
        Rebuild();
}

void EngineText::RefreshBlocks(int first, int last)
{
    if (m_suspended)
        return;
    // Setting a block's user state sends no contentsChange, so whoever changes line ends has to
    // call this. The position shift is 0 because a line break is one character in the editor,
    // however many bytes it takes here.
    const QTextBlock from = m_document.findBlockByNumber(first);
    const QTextBlock to = m_document.findBlockByNumber(last);
    if (!from.isValid() || !to.isValid() ||
        m_lines.size() != static_cast<std::size_t>(m_document.blockCount()) ||
        !ReplaceLines(static_cast<std::size_t>(first), static_cast<std::size_t>(last), from, to, 0))
        Rebuild();
}

} // namespace fw::platform
