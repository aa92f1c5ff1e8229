#pragma once

// What converting chords over lyrics to ChordPro and back must keep, for the tests and the fuzz
// target: the song reads back as it reads as ChordPro in the first place (for a song of chords
// over lyrics, that is the song), line for line and line end for line end, but for the blanks
// that end a line.

#include "engine/chordpro_convert.h"

#include <string>
#include <string_view>
#include <vector>

namespace fw::test {

struct SongLine
{
    std::string_view content; // without its line end
    std::string_view end;
};

inline std::vector<SongLine> SongLines(std::string_view text)
{
    std::vector<SongLine> lines;
    while (!text.empty()) {
        const std::size_t lineFeed = text.find('\n');
        std::string_view line = text.substr(0, lineFeed);
        std::string_view end =
            lineFeed == std::string_view::npos ? std::string_view() : text.substr(lineFeed, 1);
        if (!end.empty() && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            end = text.substr(lineFeed - 1, 2);
        }
        lines.push_back({line, end});
        text.remove_prefix(lineFeed == std::string_view::npos ? text.size() : lineFeed + 1);
    }
    return lines;
}

inline std::string_view WithoutTrailingBlanks(std::string_view line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// Empty when `back` is `expected` but for the blanks that end its lines; else what differs.
inline std::string RoundTripDifference(std::string_view expected, std::string_view back)
{
    const std::vector<SongLine> a = SongLines(expected);
    const std::vector<SongLine> b = SongLines(back);
    if (a.size() != b.size())
        return "line count " + std::to_string(a.size()) + " became " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        if (WithoutTrailingBlanks(a[i].content) != WithoutTrailingBlanks(b[i].content) ||
            a[i].end != b[i].end)
            return "line " + std::to_string(i + 1) + " '" + std::string(a[i].content) + "' became '" +
                   std::string(b[i].content) + "'";
    return {};
}

} // namespace fw::test
