#pragma once

#include "text_span.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Guitar tunings: the six open strings, from the low string to the high one, as a song's
// "Tuning : DADGAD" line, the chord diagram window and the command line name them.
namespace fw {

inline constexpr int kTuningStringCount = 6;

struct Tuning
{
    // The name a built-in tuning goes by ("Drop D"), or the six notes as given, one blank apart
    // ("D A D F# A D").
    std::string name;
    // Pitch classes of the open strings (0 = C), low string first.
    std::array<int, kTuningStringCount> pitchClasses{};
    // Their pitches in semitones above the C that the player sounds as MIDI note 48 (OpenPitches).
    std::array<int, kTuningStringCount> openPitches{};

    bool operator==(const Tuning&) const = default;
};

// A tuning that comes with the program: the name it is shown with and its notes.
struct BuiltInTuning
{
    std::string_view name;
    std::string_view notes;
};

// Standard, Drop D, Half step down, Whole step down, DADGAD, Open G, Open D, Open E and Open C, in
// that order.
std::span<const BuiltInTuning> BuiltInTunings();

// E A D G B E, with the open pitches 4 9 14 19 23 28.
const Tuning& StandardTuning();

// The pitch class of a note name: a letter A to G in either case, then at most one '#' or 'b';
// none for anything else.
std::optional<int> NotePitchClass(std::string_view name);

// The pitches of open strings with the given pitch classes: the lowest string takes the pitch of
// its note nearest to standard tuning's low E (4; a tie goes down, so B flat is -2), each further
// string the lowest pitch of its note above the string before it.
std::array<int, kTuningStringCount> OpenPitches(const std::array<int, kTuningStringCount>& pitchClasses);

// The tuning a text names: a built-in name, compared without regard to case, blanks, hyphens and
// underscores ("Drop D", "DropD", "half-step-down"), or six note names from the low string up,
// apart ("D A D F# A D") or together ("DADF#AD"). Blanks around the text do not count. The
// notes of a built-in tuning, in any spelling, give that tuning and its name (D A D F# A D is
// Open D); other notes are named by themselves, one blank apart with capital letters. None for
// anything else.
std::optional<Tuning> ParseTuning(std::string_view text);

// The tuning a song is played in: the one its Tuning line names (SongAnalysis::tuning), or the
// chosen one when it has no such line or the line names no tuning.
Tuning TuningOfSong(std::string_view songTuning, const Tuning& chosen);

// What is shown when a typed tuning is refused.
inline constexpr std::string_view kTuningRefused =
    "A tuning is one of the names in the list or six note names from the low string up, such as "
    "D A D F# A D.";

// The length of the value of a Tuning line that begins at the start of `rest`: six note names
// apart on the line, or the words of a built-in name written apart ("Drop D", "Half step down"),
// or else, like any other value, the bytes up to the first of 0x20 or below or 0x80 or above.
// Names and words are separated by blanks and tabs.
std::size_t TuningValueLength(std::string_view rest);

// Where a text holds the values of Tuning lines ("Tuning : D A D G A D"): the word TUNING in any
// case at the start of a word (it may go on: "Tunings"), then blanks and colons with at least one
// colon, then a value of TuningValueLength. The note names of a tuning are no chords, so the
// transposition keeps these spans as they are. In text order; a span never holds a line end.
std::vector<TextSpan> TuningValueSpans(std::string_view text);

} // namespace fw
