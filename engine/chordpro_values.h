#pragma once

#include <optional>
#include <string_view>

// What a song's ChordPro directive lines say of it: {title: ...}, {key: ...}, {tempo: ...},
// {capo: ...} and {time: ...}. The scan takes them as the song's values where its own directive
// words (TEMPO, CAPO, CHORDLENGTH, Title lines) say nothing.
namespace fw {

struct ChordProValues
{
    std::string_view title;         // {title: x} or {t: x}; empty when there is none
    std::string_view key;           // {key: x}, as written
    std::optional<int> tempo;       // {tempo: 96}
    std::string_view capo;          // {capo: 2}
    std::optional<int> chordLength; // {time: 3/4}, where it maps (ChordLengthOfTime)
};

// The values of the directive lines of `text` (views into it); of several of a kind the last
// counts, and a directive with an empty value, a tempo that does not begin with a digit or a
// time that does not map is passed over. Only the lines whose first character besides blanks
// is "{" are looked at.
ChordProValues ReadChordProValues(std::string_view text);

// The chord length (in sixteenths) of a time signature N/D: N x 16 / D when D is 1, 2, 4, 8 or
// 16 and that is a whole number of at least 1 (3/4 is 12, 6/8 is 12, 2/2 is 16); nothing else.
std::optional<int> ChordLengthOfTime(std::string_view time);

} // namespace fw
