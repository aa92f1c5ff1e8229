#pragma once

#include "block_text.h"
#include "vocabulary.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The root test of one word on the scan's and the transposition's hot path, without building
// pieces or searching strings, and with few branches. Its results equal those of RootPartLength
// and LookupTable::RootCell for every word these two cut from a text, whose ending character
// always ends a word.
namespace fw::detail {

constexpr std::uint32_t PackThree(const char* text)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16;
}

// The three bytes at p as a number whose lowest byte is p[0] (four bytes are read).
inline std::uint32_t LoadThree(const unsigned char* p)
{
    std::uint32_t four;
    std::memcpy(&four, p, sizeof four);
    if constexpr (std::endian::native == std::endian::big)
        four = __builtin_bswap32(four);
    return four & 0xFFFFFF;
}

// The six suffix words in a table of eight, placed by a multiplicative hash that gives each a
// slot of its own; free slots hold a value no three bytes can have.
inline constexpr std::uint32_t kSuffixHash = 2523;
constexpr std::size_t SuffixSlot(std::uint32_t three)
{
    return (three * kSuffixHash) >> 29;
}
constexpr std::array<std::uint32_t, 8> MakeSuffixSlots()
{
    std::array<std::uint32_t, 8> slots{};
    slots.fill(~std::uint32_t{0});
    for (const char* word : {"sus", "maj", "min", "dim", "aug", "add"}) {
        if (slots[SuffixSlot(PackThree(word))] != ~std::uint32_t{0})
            throw "two suffix words share a slot";
        slots[SuffixSlot(PackThree(word))] = PackThree(word);
    }
    return slots;
}
inline constexpr std::array<std::uint32_t, 8> kSuffixSlots = MakeSuffixSlots();

// True when three bytes (the lowest first) spell sus, maj, min, dim, aug or add.
inline bool IsSuffixWordAt(std::uint32_t three)
{
    return kSuffixSlots[SuffixSlot(three)] == three;
}

// True when the three bytes at p spell one. A piece that reaches the word's ending character
// never matches (the suffix list holds only letters), so only pieces of three characters inside
// the word need a test.
inline bool IsSuffixWordAt(const unsigned char* p)
{
    return IsSuffixWordAt(LoadThree(p));
}

constexpr std::array<bool, 256> MakeRootPartEnds()
{
    std::array<bool, 256> ends = kWordEnds;
    for (int c = '0'; c <= '9'; ++c)
        ends[static_cast<std::size_t>(c)] = true;
    return ends;
}
inline constexpr std::array<bool, 256> kRootPartEnds = MakeRootPartEnds();

constexpr std::array<unsigned char, 256> MakeAccidentals()
{
    std::array<unsigned char, 256> accidentals{};
    accidentals['#'] = 1;
    accidentals['b'] = 2;
    return accidentals;
}
inline constexpr std::array<unsigned char, 256> kAccidentals = MakeAccidentals();

// True when the root part ends before p[0]: a byte that ends the word, a digit, or a suffix word.
inline bool EndsRootPart(const unsigned char* p)
{
    const bool suffix = IsSuffixWordAt(p);
    return kRootPartEnds[p[0]] | suffix;
}

struct RootMatch
{
    int cell = -1;          // -1: the word is not a chord
    std::size_t length = 0; // length of the root part
};

// The root part of the word that starts at w, and its cell in `table`. At least six bytes must be
// readable at w: the word, its ending character and whatever follows.
//
// A root part that names a cell is a root letter, then '#' or 'b' or nothing, then 'm' or
// nothing (LookupTable::CellOfParts). None of these characters ends a root part except an 'm'
// that begins maj or min, so the part is read in one pass and holds when the character after it
// ends a root part; a word that begins with a suffix word has an empty root part.
FW_HOT_INLINE RootMatch MatchRoot(const unsigned char* w, const LookupTable& table)
{
    const unsigned letter = static_cast<unsigned char>(w[0] - table.FirstRootLetter());
    const unsigned accidental = kAccidentals[w[1]];
    const std::size_t afterRoot = accidental != 0 ? 2 : 1;
    // An m that begins maj or min ends the root part; any other m makes it minor.
    const std::uint32_t three = LoadThree(w + afterRoot);
    constexpr std::uint32_t kMaj = PackThree("maj"), kMin = PackThree("min");
    const bool minor = ((three & 0xFF) == 'm') & (three != kMaj) & (three != kMin);
    const std::size_t length = afterRoot + (minor ? 1 : 0);
    // Only the lower-case table has root letters (a, d) that begin suffix words.
    const bool suffixFirst = table.FirstRootLetter() == 'a' && IsSuffixWordAt(w);
    const bool ends = EndsRootPart(w + length);
    if ((letter < 7u) & ends & !suffixFirst)
        return {table.CellOfParts(letter, accidental, minor), length};
    return {};
}

// The same for a word the scan has at hand in registers: its first eight bytes as a number (the
// lowest byte first) and its word ends from its first byte on as the bits of `ends`. Nothing is
// read from memory but the tables, so the test does not wait on one load after another.
FW_HOT_INLINE RootMatch MatchRootBits(std::uint64_t bytes, std::uint64_t ends, const LookupTable& table)
{
    constexpr std::uint32_t kMaj = PackThree("maj"), kMin = PackThree("min");
    const unsigned letter = static_cast<unsigned char>((bytes & 0xFF) - table.FirstRootLetter());
    const unsigned second = (bytes >> 8) & 0xFF;
    const unsigned accidental = kAccidentals[second];
    const unsigned afterRoot = accidental != 0 ? 2 : 1;
    const auto three = static_cast<std::uint32_t>(bytes >> (8 * afterRoot)) & 0xFFFFFF;
    const bool minor = ((three & 0xFF) == 'm') & (three != kMaj) & (three != kMin);
    const unsigned length = afterRoot + (minor ? 1 : 0);
    const auto after = static_cast<std::uint32_t>(bytes >> (8 * length)) & 0xFFFFFF;
    const bool digit = (after & 0xFF) - '0' < 10u;
    const bool suffix = IsSuffixWordAt(after);
    const bool stops = (((ends >> length) & 1) != 0) | digit | suffix;
    // Only the lower-case table has root letters (a, d) that begin suffix words.
    const bool suffixFirst =
        table.FirstRootLetter() == 'a' && IsSuffixWordAt(static_cast<std::uint32_t>(bytes) & 0xFFFFFF);
    if ((letter < 7u) & stops & !suffixFirst)
        return {table.CellOfParts(letter, accidental, minor), length};
    return {};
}

} // namespace fw::detail
