#include "transposition.h"

#include "chord_word.h"
#include "word_starts.h"
#include "work_text.h"

namespace fw {
namespace {

// Two blanks, PADDING, two blanks: gives the last word an ending character and comes out as it
// went in, so the rewritten text simply stops where the song text stopped.
constexpr std::string_view kTransposeSentinel = "  PADDING  ";

class Transposer
{
public:
    Transposer(std::string_view text, int shift, const LookupTable& table)
        : m_text(text), m_work(text, kTransposeSentinel), m_shift(shift), m_table(table)
    {
        m_out.reserve(text.size() + text.size() / 16 + 16);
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
            if (text[i] == '\n') {
                // A line feed comes out as CR LF; one that already follows a CR is that pair.
                if (i == 0 || text[i - 1] != '\r') {
                    Flush(i);
                    m_out.push_back('\r');
                }
                p = i + 1;
                continue;
            }
            const std::size_t end = m_work.FindWordEnd(i);
            RewriteRoot(i, end);
            p = end;
        }
        Flush(size);
        return std::move(m_out);
    }

private:
    // Writes the text not yet written, up to `to`.
    void Flush(std::size_t to)
    {
        m_out.append(m_text.substr(m_written, to - m_written));
        m_written = to;
    }

    void RewriteRoot(std::size_t start, std::size_t end)
    {
        const auto root = detail::MatchRoot(reinterpret_cast<const unsigned char*>(m_text.data()) + start,
                                            end - start, m_table);
        if (root.cell < 0)
            return;
        Flush(start);
        m_out.append(ShiftedName(root.cell, m_shift));
        m_written = start + root.length;
    }

    std::string_view m_text;
    detail::WorkText m_work;
    int m_shift;
    const LookupTable& m_table;
    std::string m_out;
    std::size_t m_written = 0;
};

} // namespace

std::string TransposeText(std::string_view text, long long shift, const LookupTable& table)
{
    return Transposer(text, NormalizeShift(shift), table).Run();
}

} // namespace fw
