#include "transposition.h"

#include "block_text.h"
#include "chord_word.h"
#include "own_lines.h"
#include "text_blocks_vector.h"
#include "text_path.h"
#include "tuning.h"

#include <algorithm>
#include <array>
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
    Transposer(std::string_view text, int shift, const LookupTable& table, const detail::OwnLines& own,
               std::size_t offset)
        : m_text(text), m_blocks(text, kTransposeSentinel), m_table(table), m_own(own), m_offset(offset)
    {
        for (int cell = 0; cell < kCellCount; ++cell) {
            // Every copy of a row names the same notes; the first copy keeps cell + shift in the table.
            const int first = (IsMinorCell(cell) ? kFirstMinorCell : 0) + PitchClassOfCell(cell);
            const std::string_view name = ShiftedName(first, shift);
            std::memcpy(m_names[static_cast<std::size_t>(cell)].bytes, name.data(), name.size());
            m_names[static_cast<std::size_t>(cell)].size = static_cast<unsigned char>(name.size());
        }
        m_out.resize(text.size() + text.size() / 8 + kSlack);
        m_at = m_out.data();
        m_skipFrom = NextSkippedLine();
    }

    std::string Run()
    {
        if (CurrentTextPath() == TextPath::Vector)
            RunBlocks<&VectorClassify>();
        else
            RunBlocks<&detail::ClassifyTransposePortable>();
        CopyUpTo(m_text.size(), 0);
        m_out.resize(static_cast<std::size_t>(m_at - m_out.data()));
        return std::move(m_out);
    }

private:
    static constexpr std::size_t kBlock = detail::kBlockSize;
    static constexpr std::size_t kSlack = 64;
    static constexpr std::size_t kNoLine = ~std::size_t{0};

    struct Name
    {
        char bytes[4] = {};
        unsigned char size = 0;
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

    template <detail::TransposeBits (*Classify)(const unsigned char*, unsigned char)> void RunBlocks()
    {
        const std::size_t size = m_text.size();
        const unsigned char first = m_table.FirstRootLetter();
        std::uint64_t endCarry = 1;    // whether the byte before the block ends a word
        std::uint64_t returnCarry = 0; // whether it is a carriage return
        detail::TransposeBits block = Classify(m_blocks.At(0), first);
        detail::TransposeBits next;
        for (std::size_t base = 0; base < size; base += kBlock, block = next) {
            next = Classify(m_blocks.At(base + kBlock), first);
            const std::uint64_t wordStarts = ~block.ends & (block.ends << 1 | endCarry);
            const std::uint64_t bareLineFeeds = block.lineFeeds & ~(block.returns << 1 | returnCarry);
            endCarry = block.ends >> 63;
            returnCarry = block.returns >> 63;
            std::uint64_t roots = wordStarts & detail::RootStarts(block, next);
            if (base + m_offset + kBlock > m_skipFrom) [[unlikely]]
                roots &= ~KeptBits(base + m_offset);
            std::uint64_t candidates = (roots | bareLineFeeds) & detail::BitsBefore(size, base);
            for (; candidates != 0; candidates &= candidates - 1) {
                const unsigned offset = static_cast<unsigned>(__builtin_ctzll(candidates));
                const std::size_t i = base + offset;
                if ((bareLineFeeds >> offset) & 1) {
                    CopyUpTo(i, 1);
                    *m_at++ = '\r';
                    continue;
                }
                const detail::RootMatch root = detail::MatchRoot(m_blocks.At(i), m_table);
                if (root.cell < 0)
                    continue;
                CopyUpTo(i, sizeof(Name::bytes));
                const Name& name = m_names[static_cast<std::size_t>(root.cell)];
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

    std::string_view m_text;
    detail::BlockText m_blocks;
    const LookupTable& m_table;
    std::array<Name, kCellCount> m_names;
    std::string m_out;
    char* m_at = nullptr;
    std::size_t m_copied = 0;
    const detail::OwnLines& m_own;
    std::size_t m_offset;             // of the text in the song, which the own lines count in
    std::size_t m_nextLine = 0;       // the first kept line that may lie at or after the rewriting
    std::size_t m_skipFrom = kNoLine; // where that line begins
};

} // namespace

std::string TransposeText(std::string_view text, long long shift, const LookupTable& table)
{
    const int n = NormalizeShift(shift);
    detail::OwnLines own;
    detail::ReadOwnLines(text, own);
    const std::vector<TextSpan> kept = TuningValueSpans(text);
    if (kept.empty())
        return Transposer(text, n, table, own, 0).Run();
    // The text between the tuning values is transposed piece by piece: every piece begins at a
    // word start and ends after a blank or colon, so its words are the words of the whole text.
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t from = 0;
    for (const TextSpan& span : kept) {
        out += Transposer(text.substr(from, span.start - from), n, table, own, from).Run();
        out += text.substr(span.start, span.end - span.start);
        from = span.end;
    }
    out += Transposer(text.substr(from), n, table, own, from).Run();
    return out;
}

} // namespace fw
