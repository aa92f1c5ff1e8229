#pragma once

#include "vocabulary.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace fw::detail {

// A song text followed by a sentinel that gives its last word an ending character, read without
// copying the text. Positions past the text fall into the sentinel.
class WorkText
{
public:
    WorkText(std::string_view text, std::string_view sentinel)
        : m_text(reinterpret_cast<const unsigned char*>(text.data())), m_size(text.size()),
          m_sentinel(sentinel)
    {}

    std::size_t TextSize() const { return m_size; }
    std::size_t Last() const { return m_size + m_sentinel.size() - 1; }

    unsigned char operator[](std::size_t i) const
    {
        return i < m_size ? m_text[i] : static_cast<unsigned char>(m_sentinel[i - m_size]);
    }

    // The first position at or after p that holds a word's ending character; p must not lie past
    // the last character, and the sentinel always ends in one.
    std::size_t FindWordEnd(std::size_t p) const
    {
        while (p < m_size && !IsWordEnd(m_text[p]))
            ++p;
        if (p < m_size)
            return p;
        while (!IsWordEnd((*this)[p]))
            ++p;
        return p;
    }

    // A pointer to the eight characters from position i (text, then sentinel, then blanks), for
    // reading a little ahead without a bounds test per byte. Valid until the next call.
    const unsigned char* Window(std::size_t i) const
    {
        if (i + 8 <= m_size)
            return m_text + i;
        for (std::size_t k = 0; k < 8; ++k)
            m_window[k] = i + k <= Last() ? (*this)[i + k] : ' ';
        return m_window;
    }

    // Characters [from, to), which must lie either within the text or within the sentinel (as a
    // word always does: the sentinel begins with a blank).
    std::string_view Slice(std::size_t from, std::size_t to) const
    {
        if (from >= m_size)
            return m_sentinel.substr(from - m_size, to - from);
        return {reinterpret_cast<const char*>(m_text) + from, std::min(to, m_size) - from};
    }

private:
    const unsigned char* m_text;
    std::size_t m_size;
    std::string_view m_sentinel;
    mutable unsigned char m_window[8] = {};
};

} // namespace fw::detail
