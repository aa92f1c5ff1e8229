/*
 * Finds capital A's that stand alone as words, in one forward pass over the text.
 */
#include "lone_a.h"

#include "vocabulary.h"

namespace fw {

std::vector<std::size_t> LoneAOffsets(std::string_view text)
{
    std::vector<std::size_t> lone;
    std::size_t from = 0;
    for (;;) {
        const std::size_t a = text.find('A', from);
        if (a == std::string_view::npos)
            break;
        const bool firstSearched = a == from;
        from = a + 1;
        // Besides skipping the second A of "AA", this guarantees a > 0, so reading text[a - 1]
        // below stays in bounds.
        if (firstSearched)
            continue;
        const bool endsBefore = IsWordEnd(static_cast<unsigned char>(text[a - 1]));
        const bool endsAfter = a + 1 == text.size() || IsWordEnd(static_cast<unsigned char>(text[a + 1]));
        if (endsBefore && endsAfter)
            lone.push_back(a);
    }
    return lone;
}

} // namespace fw
