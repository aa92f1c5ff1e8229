#pragma once

#include "vocabulary.h"

#include <cstddef>
#include <string_view>

// How the engine walks a line of a song: the blanks within it (a carriage return before its line
// feed counts as one, so that CR LF and LF songs read alike) and its words, which end where
// IsWordEnd says.
namespace fw {

inline bool IsLineBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

inline std::string_view TrimLineBlanks(std::string_view text)
{
    while (!text.empty() && IsLineBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsLineBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The end of the word that holds `from`, or `from` itself when a word ends there.
inline std::size_t WordEnd(std::string_view line, std::size_t from)
{
    while (from < line.size() && !IsWordEnd(static_cast<unsigned char>(line[from])))
        ++from;
    return from;
}

// The start of the next word at or after `from`; the line's size when there is none.
inline std::size_t NextWordStart(std::string_view line, std::size_t from)
{
    while (from < line.size() && IsWordEnd(static_cast<unsigned char>(line[from])))
        ++from;
    return from;
}

} // namespace fw
