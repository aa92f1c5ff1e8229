#include "transposition.h"

#include "chord_word.h"
#include "word_starts.h"
#include "work_text.h"

#include <array>
#include <cstring>

namespace fw {
namespace {

// Two blanks, PADDING, two blanks: gives the last word an ending character and comes out as it
// went in, so the rewritten text simply stops where the song text stopped.
constexpr std::string_view kTransposeSentinel = "  PADDING  ";

class Transposer
{
public:
    Transposer(std::string_view text, int shift, const LookupTable& table)
        : m_text(text), m_work(text, kTransposeSentinel), m_table(table)
    {
        for (int cell = 0; cell < kCellCount; ++cell) {
            // Every copy of a row names the same notes; the first copy keeps cell + shift in the table.
            const int first = (IsMinorCell(cell) ? kFirstMinorCell : 0) + PitchClassOfCell(cell);
            const std::string_view name = ShiftedName(first, shift);
            std::memcpy(m_names[cell].bytes, name.data(), name.size());
            m_names[cell].size = static_cast<unsigned char>(name.size());
        }
        m_out.resize(text.size() + text.size() / 8 + 64);
        m_at = m_out.data();
    }

    std::string Run()
    {
        const std::size_t size = m_text.size();
        const auto* text = reinterpret_cast<const unsigned char*>(m_text.data());
        detail::StartFinder starts(text, size, detail::StartSet{m_table.FirstRootLetter(), false, true});
        std::size_t p = 0;
        for (;;) {
            const std::size_t i = starts.Next(p);
            if (i >= size)
                break;
            p = i + 1;
            if (text[i] == '\n') {
                // A line feed without a CR before it comes out as CR LF.
                CopyUpTo(i, 1);
                *m_at++ = '\r';
                continue;
            }
            const detail::RootMatch root = detail::MatchRoot(m_work.Window(i), m_table);
            if (root.cell < 0)
                continue;
            CopyUpTo(i, 4);
            const Name& name = m_names[root.cell];
            std::memcpy(m_at, name.bytes, 4);
            m_at += name.size;
            m_copied = i + root.length;
            p = m_copied;
        }
        CopyUpTo(size, 0);
        m_out.resize(static_cast<std::size_t>(m_at - m_out.data()));
        return std::move(m_out);
    }

private:
    struct Name
    {
        char bytes[4] = {};
        unsigned char size = 0;
    };

    // Copies the text not yet copied up to `to`, leaving room for `extra` more bytes.
    void CopyUpTo(std::size_t to, std::size_t extra)
    {
        const std::size_t length = to - m_copied;
        const std::size_t used = static_cast<std::size_t>(m_at - m_out.data());
        if (m_out.size() - used < length + extra) {
            m_out.resize((m_out.size() + length + extra) * 2);
            m_at = m_out.data() + used;
        }
        std::memcpy(m_at, m_text.data() + m_copied, length);
        m_at += length;
        m_copied = to;
    }

    std::string_view m_text;
    detail::WorkText m_work;
    const LookupTable& m_table;
    std::array<Name, kCellCount> m_names;
    std::string m_out;
    char* m_at = nullptr;
    std::size_t m_copied = 0;
};

} // namespace

std::string TransposeText(std::string_view text, long long shift, const LookupTable& table)
{
    return Transposer(text, NormalizeShift(shift), table).Run();
}

} // namespace fw
