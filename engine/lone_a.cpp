/*
 * Walks the capital A's in text order and, beside them, the song's own lines, keeping each A that
 * stands as a word outside those lines.
 */
#include "lone_a.h"

#include "own_lines.h"
#include "vocabulary.h"

namespace fw {

std::vector<std::size_t> LoneAOffsets(std::string_view text)
{
    detail::OwnLines own;
    detail::ReadOwnLines(text, own);
    auto ownLine = own.lines.cbegin();
    std::vector<std::size_t> lone;
    std::size_t from = 0;
    for (;;) {
        const std::size_t a = text.find('A', from);
        if (a == std::string_view::npos)
            break;
        const bool firstSearched = a == from;
        from = a + 1;
        if (firstSearched)
            continue;
        // An A at offset 0 was passed over above, so a - 1 is a valid index.
        const bool endsBefore = IsWordEnd(static_cast<unsigned char>(text[a - 1]));
        const bool endsAfter = a + 1 == text.size() || IsWordEnd(static_cast<unsigned char>(text[a + 1]));
        if (!endsBefore || !endsAfter)
            continue;
        // Both sequences ascend, so ownLine never has to move back.
        while (ownLine != own.lines.cend() && ownLine->to <= a)
            ++ownLine;
        const bool inOwnLine = ownLine != own.lines.cend() && ownLine->from <= a;
        if (!inOwnLine)
            lone.push_back(a);
    }
    return lone;
}

} // namespace fw
