#pragma once

#include "text_blocks.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define FW_TEXT_BLOCKS_AVX2 1
#include <immintrin.h>
// Code that runs only where VectorPathAvailable() holds.
#define FW_AVX2 __attribute__((target("avx2")))
#else
#define FW_AVX2
#endif

// The vector classifiers, in a header so that the scan and the transposition can compile their
// loops for AVX2 with the classifiers inlined into them.
namespace fw::detail {

#if defined(FW_TEXT_BLOCKS_AVX2)

namespace vector_blocks {

// A set of bytes below 0x80 as two tables of 16 indexed by the low and the high half of a byte:
// a byte is in the set when its two entries share a bit. Each high half that holds members gets
// a bit of its own, so the test is exact; bytes from 0x80 on are never in it (the shuffle gives 0
// for them).
struct NibbleTables
{
    std::array<unsigned char, 32> low{}; // both 16-byte halves alike, for a 32-byte shuffle
    std::array<unsigned char, 32> high{};
};

template <typename Member> constexpr NibbleTables MakeNibbleTables(Member member)
{
    NibbleTables t;
    unsigned char nextBit = 1;
    for (unsigned c = 0; c < 0x80; ++c) {
        if (!member(static_cast<unsigned char>(c)))
            continue;
        const unsigned hi = c >> 4;
        if (t.high[hi] == 0) {
            if (nextBit == 0)
                throw "more than eight high halves";
            t.high[hi] = t.high[hi + 16] = nextBit;
            nextBit = static_cast<unsigned char>(nextBit << 1);
        }
        t.low[c & 15] |= t.high[hi];
        t.low[(c & 15) + 16] = t.low[c & 15];
    }
    return t;
}

// The directive names begin with TE, CA, CH, ST, PI or TU. The second letters of the first five
// have low halves of their own, so one table gives, for the low half of a second letter, the
// second letter and another the first letter that goes with it (none for the other halves). The
// U of TU shares its low half with the E of TE and is compared on its own.
struct PairTables
{
    std::array<unsigned char, 32> second{};
    std::array<unsigned char, 32> first{};
};

constexpr PairTables MakePairTables()
{
    PairTables t;
    constexpr const char* kPairs[] = {"te", "ca", "ch", "st", "pi"};
    for (const char* pair : kPairs) {
        const auto second = static_cast<unsigned char>(pair[1]);
        if (t.second[second & 15] != 0)
            throw "two second letters share a low half";
        for (unsigned half : {0u, 16u}) {
            t.second[(second & 15) + half] = second;
            t.first[(second & 15) + half] = static_cast<unsigned char>(pair[0]);
        }
    }
    return t;
}

// Bytes from 0x80 on end words too; their high bit is tested on its own.
inline constexpr NibbleTables kWordEndTables = MakeNibbleTables([](unsigned char c) { return kWordEnds[c]; });
inline constexpr NibbleTables kFollowTables = MakeNibbleTables(MayFollowRootLetter);
inline constexpr PairTables kPairTables = MakePairTables();

FW_AVX2 inline __m256i Load(const unsigned char* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

FW_AVX2 inline __m256i LoadTable(const std::array<unsigned char, 32>& table)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table.data()));
}

// The high half of every byte.
FW_AVX2 inline __m256i HighHalves(__m256i v)
{
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

// All ones in the lanes of bytes of v in the set the tables describe.
FW_AVX2 inline __m256i InSet(__m256i v, __m256i high, const NibbleTables& tables)
{
    const __m256i shared = _mm256_and_si256(_mm256_shuffle_epi8(LoadTable(tables.low), v),
                                            _mm256_shuffle_epi8(LoadTable(tables.high), high));
    return _mm256_xor_si256(_mm256_cmpeq_epi8(shared, _mm256_setzero_si256()), _mm256_set1_epi8(-1));
}

FW_AVX2 inline std::uint32_t Bits(__m256i lanes)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes));
}

FW_AVX2 inline std::uint64_t Join(std::uint32_t low, std::uint32_t high)
{
    return low | static_cast<std::uint64_t>(high) << 32;
}

// Word ends: the bytes of the table, and every byte with its high bit set.
FW_AVX2 inline std::uint32_t WordEnds(__m256i v, __m256i high)
{
    return Bits(InSet(v, high, kWordEndTables)) | Bits(v);
}

// Bytes from `first` to first + 6.
FW_AVX2 inline std::uint32_t Letters(__m256i v, __m256i first)
{
    const __m256i from = _mm256_sub_epi8(v, first);
    return Bits(_mm256_cmpeq_epi8(_mm256_min_epu8(from, _mm256_set1_epi8(6)), from));
}

// The first letters of a directive pair, compared without regard to case: the lower-case bit
// set on every byte folds exactly the letters, which are all the pairs hold.
FW_AVX2 inline std::uint32_t DirectivePairs(__m256i v, __m256i after)
{
    const __m256i caseBit = _mm256_set1_epi8(0x20);
    const __m256i foldedFirst = _mm256_or_si256(v, caseBit);
    const __m256i foldedSecond = _mm256_or_si256(after, caseBit);
    const __m256i second = _mm256_shuffle_epi8(LoadTable(kPairTables.second), foldedSecond);
    const __m256i first = _mm256_shuffle_epi8(LoadTable(kPairTables.first), foldedSecond);
    const __m256i tu = _mm256_and_si256(_mm256_cmpeq_epi8(foldedFirst, _mm256_set1_epi8('t')),
                                        _mm256_cmpeq_epi8(foldedSecond, _mm256_set1_epi8('u')));
    return Bits(_mm256_or_si256(
        _mm256_and_si256(_mm256_cmpeq_epi8(second, foldedSecond), _mm256_cmpeq_epi8(first, foldedFirst)),
        tu));
}

struct ScanHalf
{
    std::uint32_t ends, letters, follows, directives;
};

FW_AVX2 inline ScanHalf ClassifyScanHalf(const unsigned char* p, __m256i first)
{
    const __m256i v = Load(p);
    const __m256i high = HighHalves(v);
    return {WordEnds(v, high), Letters(v, first), Bits(InSet(v, high, kFollowTables)),
            DirectivePairs(v, Load(p + 1))};
}

struct TransposeHalf
{
    std::uint32_t ends, letters, follows, lineFeeds, returns;
};

FW_AVX2 inline TransposeHalf ClassifyTransposeHalf(const unsigned char* p, __m256i first)
{
    const __m256i v = Load(p);
    const __m256i high = HighHalves(v);
    return {WordEnds(v, high), Letters(v, first), Bits(InSet(v, high, kFollowTables)),
            Bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))),
            Bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')))};
}

} // namespace vector_blocks

FW_AVX2 inline ScanBits ClassifyScanVector(const unsigned char* p, unsigned char firstLetter)
{
    const __m256i first = _mm256_set1_epi8(static_cast<char>(firstLetter));
    using namespace vector_blocks;
    const ScanHalf a = ClassifyScanHalf(p, first);
    const ScanHalf b = ClassifyScanHalf(p + 32, first);
    return {Join(a.ends, b.ends), Join(a.letters, b.letters), Join(a.follows, b.follows),
            Join(a.directives, b.directives)};
}

FW_AVX2 inline TransposeBits ClassifyTransposeVector(const unsigned char* p, unsigned char firstLetter)
{
    const __m256i first = _mm256_set1_epi8(static_cast<char>(firstLetter));
    using namespace vector_blocks;
    const TransposeHalf a = ClassifyTransposeHalf(p, first);
    const TransposeHalf b = ClassifyTransposeHalf(p + 32, first);
    return {Join(a.ends, b.ends), Join(a.letters, b.letters), Join(a.follows, b.follows),
            Join(a.lineFeeds, b.lineFeeds), Join(a.returns, b.returns)};
}

#else

// Never chosen: VectorPathAvailable() is false where there is no vector path.
inline ScanBits ClassifyScanVector(const unsigned char* p, unsigned char firstLetter)
{
    return ClassifyScanPortable(p, firstLetter);
}

inline TransposeBits ClassifyTransposeVector(const unsigned char* p, unsigned char firstLetter)
{
    return ClassifyTransposePortable(p, firstLetter);
}

#endif

} // namespace fw::detail
