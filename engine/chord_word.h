#pragma once

#include "vocabulary.h"

#include <cstddef>
#include <cstdint>

// The root test of one word on the scan's and the transposition's typing path, without building
// pieces or searching strings. Its results equal those of RootPartLength and LookupTable::RootCell
// for every word these two cut from a text, whose ending character always ends a word.
namespace fw::detail {

constexpr std::uint32_t PackThree(const char (&text)[4])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16;
}

// True when the three bytes at p spell sus, maj, min, dim, aug or add. A piece that reaches the
// word's ending character never matches (the suffix list holds only letters), so only pieces of
// three characters inside the word need a test.
inline bool IsSuffixWordAt(const unsigned char* p)
{
    const std::uint32_t x =
        p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16;
    return x == PackThree("sus") || x == PackThree("maj") || x == PackThree("min") || x == PackThree("dim") ||
           x == PackThree("aug") || x == PackThree("add");
}

struct RootMatch
{
    int cell = -1;          // -1: the word is not a chord
    std::size_t length = 0; // length of the root part
};

// The root part of the word w[0, size) and its cell in `table`.
inline RootMatch MatchRoot(const unsigned char* w, std::size_t size, const LookupTable& table)
{
    const std::size_t limit = size < 4 ? size : 4;
    std::size_t length = limit;
    for (std::size_t i = 0; i < limit; ++i) {
        if (static_cast<unsigned>(w[i] - '0') < 10u || (i + 3 <= size && IsSuffixWordAt(w + i))) {
            length = i;
            break;
        }
    }
    if (length == 0 || length > 3)
        return {};
    std::uint32_t key = static_cast<std::uint32_t>(length) << 24;
    for (std::size_t i = 0; i < length; ++i)
        key |= static_cast<std::uint32_t>(w[i]) << (8 * i);
    return {table.CellOfKey(key), length};
}

} // namespace fw::detail
