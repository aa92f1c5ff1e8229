#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Playback settings that a song carries as ordinary words: TEMPO, CAPO, CHORDLENGTH and named
// STRUM and PICK patterns with the places from which they are used, and the guitar's TUNING.
namespace fw {

inline constexpr int kDefaultTempo = 126;
inline constexpr int kDefaultChordLength = 16;
inline constexpr std::string_view kDefaultCapo = "Open";

// Pattern name to pattern text, as defined in the song ("StrumVerse : X/X/" defines Verse).
using PatternTable = std::map<std::string, std::string>;

// A word such as [StrumVerse] that says from where on a named pattern is used.
struct PatternUse
{
    std::string name;
    std::size_t offset = 0; // offset of the directive word's first character

    bool operator==(const PatternUse&) const = default;
};

enum class Directive
{
    None,
    Tempo,
    Capo,
    ChordLength,
    Strum,
    Pick,
    // The tuning of the guitar: "Tuning : DADGAD" or "Tuning : D A D F# A D" (tuning.h).
    Tuning
};

// The directive a word names: its first characters equal one of the names, compared without
// regard to case, tested in the order TEMPO, CAPO, CHORDLENGTH, STRUM, PICK, TUNING.
Directive DirectiveOfWord(std::string_view word);

// The decimal integer at the start of a text: leading blanks skipped, an optional sign, then
// digits; 0 when there are none. Values beyond the range of int saturate.
int LeadingInteger(std::string_view text);

// The lines with which a song sets its playback values, in the form the audio control panel writes
// them and the song scan reads them back.
inline constexpr std::string_view kTempoLineFormat = "Tempo : %d bpm";
inline constexpr std::string_view kChordLengthLineFormat = "ChordLength : %d";
inline constexpr std::string_view kStrumLineFormat = "Strum%s : %s";
inline constexpr std::string_view kStrumUseLineFormat = "[Strum%s]";
inline constexpr std::string_view kPickLineFormat = "Pick%s.%d : %s";
inline constexpr std::string_view kPickUseLineFormat = "[Pick%s]";

// "Tempo : 96 bpm" and "ChordLength : 8".
std::string TempoLine(int tempo);
std::string ChordLengthLine(int chordLength);
// "StrumVerse : X/X/X/X/" defines the strum pattern Verse; "[StrumVerse]" uses it from there on.
std::string StrumLine(std::string_view name, std::string_view pattern);
std::string StrumUseLine(std::string_view name);
// "PickArp.2 : X///" gives row 2 (the A string) of the pick pattern Arp; "[PickArp]" uses it.
std::string PickLine(std::string_view name, int row, std::string_view pattern);
std::string PickUseLine(std::string_view name);

// The capo and tuning lines a song is given: "Capo : 3" and "Tuning : DADGAD". A tuning's value
// is its name or its six notes, read to their end (TuningValueLength).
inline constexpr std::string_view kCapoLineFormat = "Capo : %d";
inline constexpr std::string_view kTuningLineFormat = "Tuning : %s";
std::string CapoLine(int capo);
std::string TuningLine(std::string_view tuning);

// The use in force at a chord starting at `chordStart`: the last use at or before it, or the
// first use when all lie after it; none for an empty list.
const PatternUse* PatternUseInForce(const std::vector<PatternUse>& uses, std::size_t chordStart);

} // namespace fw
