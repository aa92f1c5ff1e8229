#pragma once

#include "vocabulary.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The bytes of a song classified 64 at a time into bit masks (bit k for the byte at p[k]), the
// first step of the scan and of the transposition.
namespace fw::detail {

inline constexpr std::size_t kBlockSize = 64;

// The bytes that may follow a root letter in a word that is a chord, besides the word ends: a
// digit, an accidental ('#', 'b'), the m of a minor root, or the first letter of a suffix word
// (sus, maj, min, dim, aug, add).
constexpr bool MayFollowRootLetter(unsigned char c)
{
    return (c >= '0' && c <= '9') || c == '#' || c == 'b' || c == 'm' || c == 's' || c == 'a' || c == 'd';
}

// Byte classes of the portable path. The scan's classifiers read 65 bytes from p, the
// transposition's 64.
enum : std::uint16_t
{
    kClassWordEnd = 1,
    kClassLineFeed = 2,
    kClassReturn = 4,
    kClassFollowsRoot = 8,     // MayFollowRootLetter
    kClassFirstShift = 4,      // 4 bits: the first letter of a directive name (t, c, s or p in either case)
    kClassSecondShift = 8,     // 4 bits: a letter that may follow that first letter (e or u; a or h; t; i)
    kClassRootLetter = 0x1000, // A to G
    kClassLowerRootLetter = 0x2000, // a to g
};

constexpr std::array<std::uint16_t, 256> MakeByteClasses()
{
    std::array<std::uint16_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        std::uint16_t bits = kWordEnds[static_cast<std::size_t>(c)] ? kClassWordEnd : 0;
        if (c == '\n')
            bits |= kClassLineFeed;
        if (c == '\r')
            bits |= kClassReturn;
        if (MayFollowRootLetter(static_cast<unsigned char>(c)))
            bits |= kClassFollowsRoot;
        if (c >= 'A' && c <= 'G')
            bits |= kClassRootLetter;
        if (c >= 'a' && c <= 'g')
            bits |= kClassLowerRootLetter;
        switch (c | 0x20) {
        case 't':
            bits |= (1 << kClassFirstShift) | (4 << kClassSecondShift);
            break;
        case 'c':
            bits |= 2 << kClassFirstShift;
            break;
        case 's':
            bits |= 4 << kClassFirstShift;
            break;
        case 'p':
            bits |= 8 << kClassFirstShift;
            break;
        case 'e':
        case 'u':
            bits |= 1 << kClassSecondShift;
            break;
        case 'a':
        case 'h':
            bits |= 2 << kClassSecondShift;
            break;
        case 'i':
            bits |= 8 << kClassSecondShift;
            break;
        default:
            break;
        }
        classes[static_cast<std::size_t>(c)] = bits;
    }
    return classes;
}
inline constexpr std::array<std::uint16_t, 256> kByteClasses = MakeByteClasses();

// The class bit of the root letters that start at `firstLetter` ('A' or 'a').
inline std::uint16_t RootLetterClass(unsigned char firstLetter)
{
    return firstLetter == 'a' ? kClassLowerRootLetter : kClassRootLetter;
}

// What the scan looks for, besides the word ends: the root letters (firstLetter and the six
// after it), the bytes that MayFollowRootLetter, and the first two letters of a directive name
// (TE, CA, CH, ST, PI or TU, in either case; the bit is on the first).
struct ScanBits
{
    std::uint64_t ends;
    std::uint64_t letters;
    std::uint64_t follows;
    std::uint64_t directives;
};

// What the transposition looks for: word ends, root letters and the bytes that may follow them,
// line feeds and carriage returns.
struct TransposeBits
{
    std::uint64_t ends;
    std::uint64_t letters;
    std::uint64_t follows;
    std::uint64_t lineFeeds;
    std::uint64_t returns;
};

// The root letters of a block that a word end or a byte that MayFollowRootLetter follows: the
// only ones that can begin a chord. `next` is the block after it.
template <typename Bits> std::uint64_t RootStarts(const Bits& block, const Bits& next)
{
    const std::uint64_t follow = block.ends | block.follows;
    return block.letters & (follow >> 1 | (next.ends | next.follows) << 63);
}

inline ScanBits ClassifyScanPortable(const unsigned char* p, unsigned char firstLetter)
{
    const std::uint16_t letter = RootLetterClass(firstLetter);
    ScanBits bits{0, 0, 0, 0};
    for (unsigned k = 0; k < kBlockSize; ++k) {
        const unsigned c = kByteClasses[p[k]];
        const unsigned pair = (c >> kClassFirstShift) & (kByteClasses[p[k + 1]] >> kClassSecondShift) & 0xF;
        bits.ends |= static_cast<std::uint64_t>(c & kClassWordEnd) << k;
        bits.letters |= static_cast<std::uint64_t>((c & letter) != 0) << k;
        bits.follows |= static_cast<std::uint64_t>((c & kClassFollowsRoot) != 0) << k;
        bits.directives |= static_cast<std::uint64_t>(pair != 0) << k;
    }
    return bits;
}

inline TransposeBits ClassifyTransposePortable(const unsigned char* p, unsigned char firstLetter)
{
    const std::uint16_t letter = RootLetterClass(firstLetter);
    TransposeBits bits{0, 0, 0, 0, 0};
    for (unsigned k = 0; k < kBlockSize; ++k) {
        const unsigned c = kByteClasses[p[k]];
        bits.ends |= static_cast<std::uint64_t>(c & kClassWordEnd) << k;
        bits.letters |= static_cast<std::uint64_t>((c & letter) != 0) << k;
        bits.follows |= static_cast<std::uint64_t>((c & kClassFollowsRoot) != 0) << k;
        bits.lineFeeds |= static_cast<std::uint64_t>((c & kClassLineFeed) != 0) << k;
        bits.returns |= static_cast<std::uint64_t>((c & kClassReturn) != 0) << k;
    }
    return bits;
}

// The same with AVX2 is in text_blocks_vector.h.

} // namespace fw::detail
