#pragma once

#include "vocabulary.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Finding the few word starts that matter. A word can only be a chord when its first byte can
// start a root, and a directive when it starts with T, C, S or P, so the scan and the
// transposition skip every other word without looking at it. These finders test sixteen bytes
// at a time and return exactly the positions a byte-by-byte walk over the words would stop at.
namespace fw::detail {

// Bytes of interest at a word start; optionally line feeds anywhere (the transposition writes
// each of them as CR LF).
struct StartSet
{
    unsigned char firstLetter; // 'A' or 'a': roots start with one of the seven letters from it
    bool directives;           // TE, CA, CH, ST, PI in either case: the first two letters of a directive
    bool lineFeeds;            // line feeds that no carriage return comes before
};

inline bool IsStartByte(const StartSet& set, unsigned char c)
{
    if (static_cast<unsigned>(c - set.firstLetter) < 7u)
        return true;
    return false;
}

// The first two bytes of a directive name, TE, CA, CH, ST or PI, in either case.
inline bool StartsDirective(const unsigned char* p)
{
    switch (p[0] | 0x20) {
    case 't':
        return (p[1] | 0x20) == 'e';
    case 'c':
        return (p[1] | 0x20) == 'a' || (p[1] | 0x20) == 'h';
    case 's':
        return (p[1] | 0x20) == 't';
    case 'p':
        return (p[1] | 0x20) == 'i';
    default:
        return false;
    }
}

// Finds, in increasing order, the positions i where text[i] is a start byte that begins a word
// (i is 0 or text[i - 1] ends a word), or a line feed without a carriage return before it when
// the set asks for those. Sixteen bytes
// are classified at a time and their candidates kept, so asking again within the same block
// costs a few instructions.
class StartFinder
{
public:
    StartFinder(const unsigned char* text, std::size_t size, StartSet set)
        : m_text(text), m_size(size), m_set(set)
    {}

    // The first such position at or after `from`; the text's size when there is none.
    std::size_t Next(std::size_t from)
    {
        while (from < m_size) {
            const std::size_t base = from & ~std::size_t{15};
            if (base != m_base) {
                m_base = base;
                m_bits = Candidates(base);
            }
            std::uint32_t bits = m_bits & (~std::uint32_t{0} << (from - base));
            while (bits != 0) {
                const std::size_t at = base + static_cast<std::size_t>(__builtin_ctz(bits));
                if (Accept(at))
                    return at;
                bits &= bits - 1;
            }
            from = base + 16;
        }
        return m_size;
    }

private:
    bool Accept(std::size_t i) const
    {
        const unsigned char c = m_text[i];
        if (m_set.lineFeeds && c == '\n')
            return i == 0 || m_text[i - 1] != '\r';
        if (!IsStartByte(m_set, c) && !(m_set.directives && i + 1 < m_size && StartsDirective(m_text + i)))
            return false;
        return i == 0 || IsWordEnd(m_text[i - 1]);
    }

    // A superset of the accepted positions among the sixteen bytes from `base`, one bit each.
    std::uint32_t Candidates(std::size_t base) const
    {
#if defined(__SSE2__)
        if (base > 0 && base + 17 <= m_size)
            return CandidatesSse2(base);
#endif
        std::uint32_t bits = 0;
        for (std::size_t i = base; i < base + 16 && i < m_size; ++i)
            if (Accept(i))
                bits |= std::uint32_t{1} << (i - base);
        return bits;
    }

#if defined(__SSE2__)
    std::uint32_t CandidatesSse2(std::size_t base) const
    {
        const __m128i caseBit = _mm_set1_epi8(0x20);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_text + base));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_text + base - 1));
        // x - lo <= n (unsigned) as min(x - lo, n) == x - lo
        const __m128i fromLetter = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(m_set.firstLetter)));
        __m128i start = _mm_cmpeq_epi8(_mm_min_epu8(fromLetter, _mm_set1_epi8(6)), fromLetter);
        if (m_set.directives) {
            const __m128i folded = _mm_or_si128(v, caseBit);
            start =
                _mm_or_si128(start, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('t')),
                                                              _mm_cmpeq_epi8(folded, _mm_set1_epi8('c'))),
                                                 _mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('s')),
                                                              _mm_cmpeq_epi8(folded, _mm_set1_epi8('p')))));
        }
        // A letter never ends a word, so a start byte after a letter never begins one.
        const __m128i beforeFromA = _mm_sub_epi8(_mm_or_si128(before, caseBit), _mm_set1_epi8('a'));
        const __m128i beforeIsLetter =
            _mm_cmpeq_epi8(_mm_min_epu8(beforeFromA, _mm_set1_epi8(25)), beforeFromA);
        start = _mm_andnot_si128(beforeIsLetter, start);
        if (m_set.lineFeeds) {
            const __m128i bare = _mm_andnot_si128(_mm_cmpeq_epi8(before, _mm_set1_epi8('\r')),
                                                  _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
            start = _mm_or_si128(start, bare);
        }
        return static_cast<std::uint32_t>(_mm_movemask_epi8(start));
    }
#endif

    const unsigned char* m_text;
    std::size_t m_size;
    StartSet m_set;
    std::size_t m_base = ~std::size_t{0};
    std::uint32_t m_bits = 0;
};

} // namespace fw::detail
