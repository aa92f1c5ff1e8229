#pragma once

#include "vocabulary.h"

#include <string>
#include <string_view>

namespace fw {

// Rewrites every chord root of `text` by `shift` semitones (any integer; reduced to 0 to 11)
// and leaves every other character as it is, except that each line feed comes out as CR LF.
// Roots are recognised with `table` and written with the output names (C, C#, D, Eb, ...), so
// a shift of 0 respells them; the lower-case table turns chords typed in lower case into the
// standard names. Bass notes after a slash are rewritten like chords of their own. The song's
// title lines and ChordPro directive lines ("Title : A Day", "{c: A cappella}") keep their words,
// as the scan finds no chords in them; only the key of a {key: ...} line moves with the song.
// The values of Tuning lines (TuningValueSpans) are kept as they are: their note names are the
// guitar's strings, not chords.
std::string TransposeText(std::string_view text, long long shift,
                          const LookupTable& table = LookupTable::Normal());

// Chords typed in lower case (am f c g) replaced with their standard names (Am F C G).
inline std::string ReplaceLowerCaseChords(std::string_view text)
{
    return TransposeText(text, 0, LookupTable::LowerCase());
}

} // namespace fw
