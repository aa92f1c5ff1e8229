#pragma once

#include "engine/chord_numbers.h"

// The song views' own choices, remembered under a key of their own below the product key, out of
// reach of the configuration file: whether transpositions keep chords above their words, and the
// style chord numbers are shown in.
namespace fw {

inline constexpr const char* kSongViewKey = "SOFTWARE\\Quillon\\Fretwise\\Song View";
inline constexpr const char* kKeepColumnsSetting = "Keep Chords Above Words"; // "1" or "0"
inline constexpr const char* kNumberStyleSetting = "Chord Number Style";      // "Nashville" or "Roman"

// Off until the user ticks the key dialog's check box.
bool KeepChordColumns();
void SetKeepChordColumns(bool keep);

// Nashville until the user chooses Roman numerals.
NumberStyle ChordNumberStyle();
void SetChordNumberStyle(NumberStyle style);

} // namespace fw
