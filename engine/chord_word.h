#pragma once

#include "vocabulary.h"

#include <cstddef>
#include <cstdint>

// The root test of one word on the scan's and the transposition's typing path, without building
// pieces or searching strings. Its results equal those of RootPartLength and LookupTable::RootCell
// for every word these two cut from a text, whose ending character always ends a word.
namespace fw::detail {

// True when the three bytes at p spell sus, maj, min, dim, aug or add. A piece that reaches the
// word's ending character never matches (the suffix list holds only letters), so only pieces of
// three characters inside the word need a test.
inline bool IsSuffixWordAt(const unsigned char* p)
{
    switch (p[0]) {
    case 's':
        return p[1] == 'u' && p[2] == 's';
    case 'm':
        return (p[1] == 'a' && p[2] == 'j') || (p[1] == 'i' && p[2] == 'n');
    case 'd':
        return p[1] == 'i' && p[2] == 'm';
    case 'a':
        return (p[1] == 'u' && p[2] == 'g') || (p[1] == 'd' && p[2] == 'd');
    default:
        return false;
    }
}

// True when the root part ends before p[0]: a byte that ends the word, a digit, or a suffix word.
inline bool EndsRootPart(const unsigned char* p)
{
    return IsWordEnd(p[0]) || static_cast<unsigned>(p[0] - '0') < 10u || IsSuffixWordAt(p);
}

struct RootMatch
{
    int cell = -1;          // -1: the word is not a chord
    std::size_t length = 0; // length of the root part
};

// The root part of the word that starts at w, and its cell in `table`. At least six bytes must be
// readable at w: the word, its ending character and whatever follows. The root part is cut at
// the first of its four first characters that ends it; the walk gives up as soon as no cell can
// begin with the characters seen, which gives the same result as looking the longer part up.
inline RootMatch MatchRoot(const unsigned char* w, const LookupTable& table)
{
    if (!table.CanStartRoot(w[0]) || IsSuffixWordAt(w))
        return {};
    std::size_t length = 1;
    if (!EndsRootPart(w + 1)) {
        if (!table.CanFollowInRoot(1, w[1]))
            return {};
        length = 2;
        if (!EndsRootPart(w + 2)) {
            if (!table.CanFollowInRoot(2, w[2]) || !EndsRootPart(w + 3))
                return {};
            length = 3;
        }
    }
    std::uint32_t key = static_cast<std::uint32_t>(length) << 24;
    for (std::size_t i = 0; i < length; ++i)
        key |= static_cast<std::uint32_t>(w[i]) << (8 * i);
    return {table.CellOfKey(key), length};
}

} // namespace fw::detail
