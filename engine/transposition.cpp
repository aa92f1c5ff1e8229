#include "transposition.h"

#include "block_text.h"
#include "chord_lines.h"
#include "chord_word.h"
#include "own_lines.h"
#include "text_blocks_vector.h"
#include "text_path.h"
#include "tuning.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace fw {
namespace {

// Two blanks, PADDING, two blanks: gives the last word an ending character and comes out as it
// went in, so the rewritten text simply stops where the song text stopped.
constexpr std::string_view kTransposeSentinel = "  PADDING  ";

class Transposer
{
public:
    // `text` is the piece of the song from `offset` on; `own` holds the song's own lines.
    // `continuesLine`: the text begins within a line (after a Tuning line's value), whose rest is
    // judged no chord line.
    Transposer(std::string_view text, int shift, const TransposeOptions& options, const LookupTable& table,
               const detail::OwnLines& own, std::size_t offset, bool continuesLine = false)
        : m_text(text), m_blocks(text, kTransposeSentinel), m_table(table), m_options(options), m_own(own),
          m_offset(offset)
    {
        if (continuesLine)
            m_judgedUntil = std::min(text.find('\n'), text.size());
        for (int cell = 0; cell < kCellCount; ++cell) {
            // Every copy of a row names the same notes; the first copy keeps cell + shift in the table.
            const int first = (IsMinorCell(cell) ? kFirstMinorCell : 0) + PitchClassOfCell(cell);
            const std::string_view name = ShiftedName(first, shift);
            std::memcpy(m_names[static_cast<std::size_t>(cell)].bytes, name.data(), name.size());
            m_names[static_cast<std::size_t>(cell)].size = static_cast<unsigned char>(name.size());
            std::string_view root =
                table.Cells().substr(static_cast<std::size_t>(cell) * kCellWidth, kCellWidth);
            root = root.substr(0, root.find(' '));
            m_names[static_cast<std::size_t>(cell)].changesLength = root.size() != name.size();
        }
        m_out.resize(text.size() + text.size() / 8 + kSlack);
        m_at = m_out.data();
        m_skipFrom = NextSkippedLine();
    }

    std::string Run()
    {
        const bool vector = CurrentTextPath() == TextPath::Vector;
        m_vector = vector;
        if (m_options.keepColumns) {
            if (vector)
                RunBlocks<&VectorClassify, true>();
            else
                RunBlocks<&detail::ClassifyTransposePortable, true>();
            FinishLine();
        } else if (vector) {
            RunBlocks<&VectorClassify, false>();
        } else {
            RunBlocks<&detail::ClassifyTransposePortable, false>();
        }
        CopyUpTo(m_text.size(), 0);
        m_out.resize(static_cast<std::size_t>(m_at - m_out.data()));
        return std::move(m_out);
    }

private:
    static constexpr std::size_t kBlock = detail::kBlockSize;
    static constexpr std::size_t kSlack = 64;

    struct Name
    {
        char bytes[4] = {};
        unsigned char size = 0;
        bool changesLength = false; // the name is longer or shorter than the root it replaces
    };

    // Every piece begins at a word start; only those that begin with a root letter can be
    // rewritten, and only line feeds without a carriage return before them gain one. The
    // classifier finds both 64 bytes at a time, and everything in between is copied as it is.
    // The vector classifier called for each block: inlined into a loop compiled for AVX2, as the
    // scan has it, it made chord-dense text slower here.
    [[gnu::noinline]] FW_AVX2 static detail::TransposeBits VectorClassify(const unsigned char* p,
                                                                          unsigned char first)
    {
        return detail::ClassifyTransposeVector(p, first);
    }

    // With KeepColumns, a line on which a name changes length is judged at the first such name
    // (JudgeLine), and a chord line is written there and then, laid out in its old columns: the
    // lines that keep their lengths, nearly all lyrics among them, cost nothing more.
    template <detail::TransposeBits (*Classify)(const unsigned char*, unsigned char), bool KeepColumns>
    void RunBlocks()
    {
        const std::size_t size = m_text.size();
        const unsigned char first = m_table.FirstRootLetter();
        const std::uint64_t lineFeeds = m_options.lineEnds == LineEnds::CrLf ? ~std::uint64_t{0} : 0;
        std::uint64_t endCarry = 1;    // whether the byte before the block ends a word
        std::uint64_t returnCarry = 0; // whether it is a carriage return
        detail::TransposeBits block = Classify(m_blocks.At(0), first);
        detail::TransposeBits next;
        for (std::size_t base = 0; base < size; base += kBlock, block = next) {
            next = Classify(m_blocks.At(base + kBlock), first);
            const std::uint64_t wordStarts = ~block.ends & (block.ends << 1 | endCarry);
            const std::uint64_t bareLineFeeds =
                block.lineFeeds & ~(block.returns << 1 | returnCarry) & lineFeeds;
            endCarry = block.ends >> 63;
            returnCarry = block.returns >> 63;
            // The line feeds to stop at: those that gain a carriage return, and the end of a line
            // waiting for its layout.
            std::uint64_t stops = bareLineFeeds;
            std::uint64_t roots = wordStarts & detail::RootStarts(block, next);
            if (base + m_offset + kBlock > m_skipFrom) [[unlikely]]
                roots &= ~KeptBits(base + m_offset);
            std::uint64_t candidates = (roots | stops) & detail::BitsBefore(size, base);
            // What KeepColumns seldom needs lives in members, not in the registers the loop needs.
            if constexpr (KeepColumns) {
                m_lineEndStop = 0;
                if (m_eventAt < base + kBlock) [[unlikely]] {
                    // A chord line written at once that reaches into this block, or a line that
                    // waits for its end.
                    candidates &= detail::BitsFrom(m_writtenUntil, base);
                    m_lineEndStop = LineEndBit(base) & detail::BitsBefore(size, base);
                    stops |= m_lineEndStop;
                    candidates |= m_lineEndStop;
                    m_eventAt = NextEvent(base + kBlock);
                }
            }
            for (; candidates != 0; candidates &= candidates - 1) {
                const unsigned offset = static_cast<unsigned>(__builtin_ctzll(candidates));
                const std::size_t i = base + offset;
                if ((stops >> offset) & 1) {
                    if constexpr (KeepColumns)
                        if ((m_lineEndStop >> offset) & 1)
                            FinishLine();
                    if ((bareLineFeeds >> offset) & 1) {
                        CopyUpTo(i, 1);
                        *m_at++ = '\r';
                    }
                    continue;
                }
                const detail::RootMatch root = detail::MatchRoot(m_blocks.At(i), m_table);
                if (root.cell < 0)
                    continue;
                CopyUpTo(i, sizeof(Name::bytes));
                const Name& name = m_names[static_cast<std::size_t>(root.cell)];
                if constexpr (KeepColumns) {
                    // The first name of another length on a line that is not judged yet: one test,
                    // as most names keep their length. A chord in brackets, as ChordPro writes them
                    // within lyrics, is on no chord line.
                    const bool judge = name.changesLength & (i >= m_judgedUntil) &
                                       (m_text[i - (i != 0)] != '['); // text[0] is a root
                    if (judge) [[unlikely]] {
                        const bool written = JudgeLine(i, base, block.lineFeeds, next.lineFeeds);
                        m_eventAt = NextEvent(base + kBlock);
                        if (written) {
                            // The line's roots after this one are passed over.
                            candidates &=
                                ~detail::BitsBefore(m_judgedUntil, base) | detail::BitsBefore(i + 1, base);
                            continue;
                        }
                        // A chord line that waits for its end in this block stops there.
                        m_lineEndStop = LineEndBit(base) & detail::BitsBefore(size, base);
                        stops |= m_lineEndStop;
                        candidates |= m_lineEndStop;
                    }
                }
                std::memcpy(m_at, name.bytes, sizeof name.bytes);
                m_at += name.size;
                m_copied = i + root.length;
            }
        }
    }

    // The own lines of the song (its title and ChordPro directive lines) keep their words, apart
    // from the key of a {key: ...} line, which moves with the song.
    std::size_t NextSkippedLine()
    {
        const std::vector<detail::OwnLine>& lines = m_own.lines;
        while (m_nextLine < lines.size() && lines[m_nextLine].key)
            ++m_nextLine;
        return m_nextLine < lines.size() ? lines[m_nextLine].from : kNoLine;
    }

    // The bits of the block of the song that begins at `from` whose positions lie in a line
    // whose words are kept (the lines end at their line feeds, so a line feed is never one of
    // them). Blocks come in text order.
    [[gnu::noinline]] std::uint64_t KeptBits(std::size_t from)
    {
        const std::vector<detail::OwnLine>& lines = m_own.lines;
        std::uint64_t bits = 0;
        for (std::size_t k = m_nextLine; k < lines.size() && lines[k].from < from + kBlock; ++k) {
            if (lines[k].key || lines[k].to <= from)
                continue;
            const std::size_t start = std::max(lines[k].from, from) - from;
            const std::size_t end = std::min(lines[k].to, from + kBlock) - from;
            bits |= (end - start == kBlock ? ~std::uint64_t{0} : ((std::uint64_t{1} << (end - start)) - 1))
                    << start;
        }
        // Lines that end within this block are done with.
        while (m_nextLine < lines.size() && lines[m_nextLine].to <= from + kBlock)
            ++m_nextLine;
        m_skipFrom = NextSkippedLine();
        return bits;
    }

    // The first block from the one at `from` on that a chord line written at once reaches into,
    // or where a line waits for its end; kNoLine when there is none.
    std::size_t NextEvent(std::size_t from) const
    {
        const std::size_t written = m_writtenUntil > from ? from : kNoLine;
        return std::min(written, m_lineEnd & ~(kBlock - 1));
    }

    // The bit of the waiting line's end in the block at `base`, or none.
    std::uint64_t LineEndBit(std::size_t base) const
    {
        const std::size_t offset = m_lineEnd - base; // very large when there is no such line
        return offset < kBlock ? std::uint64_t{1} << offset : 0;
    }

    // Judges the line around position i (at `base` + offset in its block), where the first name
    // of another length of the line is about to be written. A chord line is written at once, laid
    // out in its old columns, and true is returned: the transposition goes on after it (after
    // m_writtenUntil). A chord line with more items than LineItems holds, or one that ends too
    // near the end of the text to be read ahead of, waits for its end (m_lineEnd) instead. The
    // line's bounds come from the line feeds of the block and of the next one, or from the text.
    // Everything before i is copied, and no name of this line before i changed the length of the
    // output.
    [[gnu::noinline]] bool JudgeLine(std::size_t i, std::size_t base, std::uint64_t lineFeeds,
                                     std::uint64_t nextLineFeeds)
    {
        const std::uint64_t before = lineFeeds & detail::BitsBefore(i, base);
        std::size_t lineStart;
        if (before != 0) {
            lineStart = base + 64 - static_cast<std::size_t>(std::countl_zero(before));
        } else {
            const std::size_t lineFeed = base == 0 ? std::string_view::npos : m_text.rfind('\n', base - 1);
            lineStart = lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
        }
        std::size_t lineEnd;
        if (const std::uint64_t after = lineFeeds & ~before; after != 0) {
            lineEnd = base + static_cast<std::size_t>(std::countr_zero(after));
        } else if (nextLineFeeds != 0) {
            lineEnd = base + 64 + static_cast<std::size_t>(std::countr_zero(nextLineFeeds));
        } else {
            const std::size_t from = std::min(base + 128, m_text.size());
            const void* end = std::memchr(m_text.data() + from, '\n', m_text.size() - from);
            lineEnd = end == nullptr
                          ? m_text.size()
                          : static_cast<std::size_t>(static_cast<const char*>(end) - m_text.data());
        }
        lineEnd = std::min(lineEnd, m_text.size());
        m_judgedUntil = lineEnd;

        std::size_t contentEnd = lineEnd;
        if (contentEnd < m_text.size() && contentEnd > lineStart && m_text[contentEnd - 1] == '\r')
            --contentEnd;
        const std::string_view line = m_text.substr(lineStart, contentEnd - lineStart);
        const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
        // Within the text, the line's own line end follows it, and a word ends there.
        if (contentEnd + 8 <= m_text.size()) {
            // ChordPro's lines of lyrics with chords and its directives begin with a bracket or a
            // brace, and no chord line holds one. A line whose first name of another length lies
            // in its last token, as a line of tablature (E|---3---|) does, comes out the same
            // either way.
            const unsigned char first = bytes[detail::SkipSpaces(bytes, 0, line.size())];
            if (first == '[' || first == '{' || detail::IsLastItem(bytes, i - lineStart, line.size()))
                return false;
            bool chordLine;
            if (m_vector && line.size() <= detail::kVectorLineSize) {
                // The block text has 80 bytes to read from every place; a longer line is copied.
                const unsigned char* readable = m_blocks.At(lineStart);
                if (detail::VectorReadable(line.size()) > detail::BlockText::kReadAhead)
                    readable = Padded(line);
                chordLine = detail::IsChordLineVector(readable, line.size(), m_table, &m_items);
            } else {
                chordLine = detail::IsChordLineAt(bytes, line.size(), m_table, &m_items);
            }
            if (!chordLine)
                return false;
        } else {
            if (!IsChordLine(line, m_table))
                return false;
            m_items.count = 0; // found again from the line
        }
        const std::size_t outLineStart = static_cast<std::size_t>(m_at - m_out.data()) - (i - lineStart);
        if (m_items.count > 0 && m_items.Complete()) {
            WriteChordLine(lineStart, line.size(), outLineStart);
            m_copied = contentEnd;
            m_writtenUntil = contentEnd;
            return true;
        }
        m_lineStart = lineStart;
        m_contentEnd = contentEnd;
        m_lineEnd = lineEnd;
        m_outLineStart = outLineStart;
        return false;
    }

    // Writes the chord line of `size` bytes at `lineStart`, whose items and roots JudgeLine found,
    // with its names rewritten, from `outLineStart` on in the output, laid out in its old columns.
    void WriteChordLine(std::size_t lineStart, std::size_t size, std::size_t outLineStart)
    {
        // Every name is at most two bytes longer than its root, and spaces are added only where a
        // name grew or for the spaces a shorter one left.
        const std::size_t room = outLineStart + 2 * size + 2 * m_items.rootCount + kSlack;
        if (m_out.size() < room)
            m_out.resize(room * 2);
        const char* const text = m_text.data() + lineStart;
        char* const out = m_out.data() + outLineStart;
        char* at = out;
        detail::ColumnPlacement place;
        std::size_t root = 0;
        for (std::size_t k = 0; k < m_items.count; ++k) {
            const detail::LineItems::Item item = m_items.items[k];
            const bool tab = text[item.start] == '\t';
            const std::size_t spaces = place.SpacesBefore(item.start, tab);
            std::memset(at, ' ', spaces);
            at += spaces;
            char* const token = at;
            std::size_t from = item.start;
            for (; root < m_items.rootCount && m_items.roots[root].start < item.end; ++root) {
                const detail::LineItems::Root& r = m_items.roots[root];
                std::memcpy(at, text + from, r.start - from);
                at += r.start - from;
                const Name& name = m_names[static_cast<std::size_t>(r.cell)];
                std::memcpy(at, name.bytes, sizeof name.bytes);
                at += name.size;
                from = r.start + r.length;
            }
            std::memcpy(at, text + from, item.end - from);
            at += item.end - from;
            place.Placed(spaces, static_cast<std::size_t>(at - token), item.end, tab);
        }
        const std::size_t trailing = size - m_items.items[m_items.count - 1].end;
        std::memset(at, ' ', trailing);
        m_at = at + trailing;
    }

    // At the end of a chord line that waits for it: copies the rest of the line (without the
    // carriage return of its CR LF) and lays the line out in its old columns.
    [[gnu::noinline]] void FinishLine()
    {
        if (m_lineEnd == kNoLine)
            return;
        m_lineEnd = kNoLine;
        CopyUpTo(m_contentEnd, 0);
        const std::string_view before = m_text.substr(m_lineStart, m_contentEnd - m_lineStart);
        // The line as written; the output's slack lies after it.
        const std::string_view after(m_out.data() + m_outLineStart,
                                     static_cast<std::size_t>(m_at - m_out.data()) - m_outLineStart);
        if (m_line.size() < before.size() + after.size())
            m_line.resize((before.size() + after.size()) * 2);
        const std::size_t length = detail::KeepColumnsAt(before, after, m_line.data());
        if (m_out.size() < m_outLineStart + length + kSlack)
            m_out.resize((m_outLineStart + length + kSlack) * 2);
        std::memcpy(m_out.data() + m_outLineStart, m_line.data(), length);
        m_at = m_out.data() + m_outLineStart + length;
    }

    // The line followed by blanks, as far as the vector classifier of lines reads.
    const unsigned char* Padded(std::string_view line)
    {
        std::memcpy(m_lineCopy.data(), line.data(), line.size());
        std::memset(m_lineCopy.data() + line.size(), ' ', m_lineCopy.size() - line.size());
        return m_lineCopy.data();
    }

    // Copies the text not yet copied up to `to`, leaving room for `extra` more bytes. Short
    // pieces, the usual case, are copied 32 bytes at a time into the slack at the end of the
    // output, as long as the text can be read that far.
    void CopyUpTo(std::size_t to, std::size_t extra)
    {
        const std::size_t length = to - m_copied;
        const std::size_t used = static_cast<std::size_t>(m_at - m_out.data());
        if (m_out.size() - used < length + extra + kSlack) {
            m_out.resize((m_out.size() + length + extra + kSlack) * 2);
            m_at = m_out.data() + used;
        }
        const char* from = m_text.data() + m_copied;
        if (length <= 32 && m_copied + 32 <= m_blocks.DirectEnd()) {
            std::memcpy(m_at, from, 16);
            std::memcpy(m_at + 16, from + 16, 16);
        } else if (length > 0) {
            std::memcpy(m_at, from, length);
        }
        m_at += length;
        m_copied = to;
    }

    static constexpr std::size_t kNoLine = ~std::size_t{0};

    std::string_view m_text;
    detail::BlockText m_blocks;
    const LookupTable& m_table;
    TransposeOptions m_options;
    std::array<Name, kCellCount> m_names;
    std::string m_out;
    char* m_at = nullptr;
    std::size_t m_copied = 0;
    // The chord line being written that waits for its layout (KeepColumns), and where the last
    // line that was judged ends.
    std::size_t m_lineStart = 0;
    std::size_t m_contentEnd = 0;
    std::size_t m_outLineStart = 0;
    std::size_t m_lineEnd = kNoLine;
    std::size_t m_judgedUntil = 0;
    std::size_t m_eventAt = kNoLine; // the first block with a line written at once or waiting
    std::uint64_t m_lineEndStop = 0; // the waiting line's end, when it lies in the block
    std::size_t m_writtenUntil = 0;  // the end of the last chord line written by JudgeLine
    detail::LineItems m_items;
    std::array<unsigned char, detail::VectorReadable(detail::kVectorLineSize)> m_lineCopy;
    bool m_vector = false;
    std::string m_line;
    const detail::OwnLines& m_own;
    std::size_t m_offset;             // of the text in the song, which the own lines count in
    std::size_t m_nextLine = 0;       // the first kept line that may lie at or after the rewriting
    std::size_t m_skipFrom = kNoLine; // where that line begins
};

} // namespace

LineEnds LineEndsOf(std::string_view text)
{
    const bool lineFeed = text.find('\n') != std::string_view::npos;
    return lineFeed && text.find('\r') == std::string_view::npos ? LineEnds::AsWritten : LineEnds::CrLf;
}

std::string TransposeText(std::string_view text, long long shift, const LookupTable& table)
{
    return TransposeText(text, shift, TransposeOptions{}, table);
}

std::string TransposeText(std::string_view text, long long shift, const TransposeOptions& options,
                          const LookupTable& table)
{
    const int n = NormalizeShift(shift);
    detail::OwnLines own;
    detail::ReadOwnLines(text, own);
    const std::vector<TextSpan> kept = TuningValueSpans(text);
    if (kept.empty())
        return Transposer(text, n, options, table, own, 0).Run();
    // The text between the tuning values is transposed piece by piece: every piece begins at a
    // word start and ends after a blank or colon, so its words are the words of the whole text.
    // The rest of a Tuning line after its value is no chord line of its own.
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t from = 0;
    for (const TextSpan& span : kept) {
        out += Transposer(text.substr(from, span.start - from), n, options, table, own, from, from > 0).Run();
        out += text.substr(span.start, span.end - span.start);
        from = span.end;
    }
    out += Transposer(text.substr(from), n, options, table, own, from, true).Run();
    return out;
}

} // namespace fw
