#pragma once

#include "text_blocks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

// The scan's and the transposition's per-word steps are small functions that the compiler is
// asked to inline into their loops.
#if defined(__GNUC__)
#define FW_HOT_INLINE [[gnu::always_inline]] inline
#else
#define FW_HOT_INLINE inline
#endif

namespace fw::detail {

// A song text followed by a sentinel, for reading in blocks of 64 bytes without a bounds test
// per byte: At(pos) points to at least kReadAhead readable bytes of the text, then the
// sentinel, then blanks. Most of the text is read where it lies; only its last few hundred bytes
// are copied, with the sentinel, into a padded buffer of the reader's own.
class BlockText
{
public:
    static constexpr std::size_t kReadAhead = 80;

    BlockText(std::string_view text, std::string_view sentinel)
        : m_text(reinterpret_cast<const unsigned char*>(text.data()))
    {
        constexpr std::size_t kNeed = kBlockSize + kReadAhead;
        m_direct = text.size() >= kNeed ? ((text.size() - kNeed) / kBlockSize + 1) * kBlockSize : 0;
        m_tail.fill(' ');
        const std::size_t rest = text.size() - m_direct;
        if (rest > 0)
            std::memcpy(m_tail.data(), text.data() + m_direct, rest);
        std::memcpy(m_tail.data() + rest, sentinel.data(), sentinel.size());
    }

    // Valid for every position up to two blocks past the text and its sentinel.
    const unsigned char* At(std::size_t pos) const
    {
        return pos < m_direct ? m_text + pos : m_tail.data() + (pos - m_direct);
    }

    // Positions before this one are read where the text lies.
    std::size_t DirectEnd() const { return m_direct; }

private:
    const unsigned char* m_text;
    std::size_t m_direct = 0;
    // The rest of the text (under kNeed + 63 bytes), a sentinel of up to 16 bytes, two blocks and
    // the read-ahead.
    std::array<unsigned char, 512> m_tail;
};

// Bits of a block's mask for positions from `from` on (positions before `base` are all in).
inline std::uint64_t BitsFrom(std::size_t from, std::size_t base)
{
    if (from <= base)
        return ~std::uint64_t{0};
    return from - base >= kBlockSize ? 0 : ~std::uint64_t{0} << (from - base);
}

// Bits of a block's mask for positions before `end`.
inline std::uint64_t BitsBefore(std::size_t end, std::size_t base)
{
    return end - base >= kBlockSize ? ~std::uint64_t{0} : (std::uint64_t{1} << (end - base)) - 1;
}

// The bits of a 128-bit mask (low word first) from bit `offset` (0 to 63) on.
inline std::uint64_t BitsAt(std::uint64_t low, std::uint64_t high, std::size_t offset)
{
    return offset == 0 ? low : (low >> offset) | (high << (kBlockSize - offset));
}

} // namespace fw::detail
