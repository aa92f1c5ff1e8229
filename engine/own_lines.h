#pragma once

#include "chordpro_values.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// The lines in which a song speaks of itself rather than holding chords: its title lines
// ("Title : Amazing Grace") and its ChordPro directive lines ("{title: ...}", "{key: G}"). The
// scan reads their values and looks at no word in them; the transposition leaves them as they
// are, apart from the key of a {key: ...} line, which moves with the song.
namespace fw::detail {

struct OwnLine
{
    std::size_t from = 0; // the line's first character
    std::size_t to = 0;   // its line feed, or the end of the text
    bool key = false;     // a {key: ...} line

    bool operator==(const OwnLine&) const = default;
};

struct OwnLines
{
    std::string_view title; // the last title line's title (possibly empty)
    ChordProValues chordPro;
    std::vector<OwnLine> lines; // in text order
};

// The title of a title line (given without its line feed; possibly empty), or nothing when the
// line is none.
std::optional<std::string_view> TitleOfTitleLine(std::string_view line);

// Reads the own lines of `text` into `own`, reusing the storage of its list. Only the colons and
// the braces of the text are looked at (with memchr), since a songbook of many megabytes is
// scanned whole: a title line has a colon after its first word, a directive line begins with a
// brace.
void ReadOwnLines(std::string_view text, OwnLines& own);

} // namespace fw::detail
