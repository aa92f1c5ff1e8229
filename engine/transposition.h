#pragma once

#include "vocabulary.h"

#include <string>
#include <string_view>

namespace fw {

// How a transposition writes line ends.
enum class LineEnds
{
    // Each line feed as CR LF, whether or not a carriage return came before it (a carriage
    // return directly before a line feed is part of that pair); a carriage return that no line
    // feed follows stays as it is.
    CrLf,
    // Every byte of every line end as it stands.
    AsWritten,
};

// The line ends that keep a song's own style: AsWritten for a text whose line ends are all lone
// line feeds (it has a line feed and no carriage return), CrLf for any other text (CR LF, mixed,
// or no line end at all).
LineEnds LineEndsOf(std::string_view text);

struct TransposeOptions
{
    // Chord lines (IsChordLine) keep their chords in their columns (KeepColumns); every other
    // line, and every chord line when this is off, moves by the difference where a name changes
    // length.
    bool keepColumns = false;
    LineEnds lineEnds = LineEnds::CrLf;
};

// Rewrites every chord root of `text` by `shift` semitones (any integer; reduced to 0 to 11)
// and leaves every other character as it is, except that each line feed comes out as CR LF.
// Roots are recognised with `table` and written with the output names (C, C#, D, Eb, ...), so
// a shift of 0 respells them; the lower-case table turns chords typed in lower case into the
// standard names. Bass notes after a slash are rewritten like chords of their own. The song's
// title lines and ChordPro directive lines ("Title : A Day", "{c: A cappella}") keep their words,
// as the scan finds no chords in them; only the key of a {key: ...} line moves with the song.
// The values of Tuning lines (TuningValueSpans) are kept as they are: their note names are the
// guitar's strings, not chords. A name of another length than the old one moves the rest of its
// line.
std::string TransposeText(std::string_view text, long long shift,
                          const LookupTable& table = LookupTable::Normal());

// The same rewriting, with the layout and the line ends that `options` ask for. With the default
// options it is TransposeText above. The names and every byte that is not a blank of a chord
// line are those TransposeText writes; only the spaces of chord lines and, with AsWritten, the
// carriage returns differ. Lines are independent of each other: a text cut after line feeds and
// transposed piece by piece gives the same result as the whole.
std::string TransposeText(std::string_view text, long long shift, const TransposeOptions& options,
                          const LookupTable& table = LookupTable::Normal());

// The layout-keeping transposition, for every caller that offers it (the song view's key dialog,
// fretwise-tool transpose --keep-columns, songbooks): TransposeText with keepColumns on. On a
// chord line every chord keeps its start column wherever the spaces after the chord before it
// leave room; lyric lines and lines with inline chords ([C]) move as TransposeText moves them.
// Transposing by n and then by -n gives back every line on which no chord had to move (up to
// the respelling that any transposition makes: Db comes back as C#).
inline std::string TransposeKeepingColumns(std::string_view text, long long shift,
                                           LineEnds lineEnds = LineEnds::CrLf)
{
    return TransposeText(text, shift, TransposeOptions{true, lineEnds});
}

// Chords typed in lower case (am f c g) replaced with their standard names (Am F C G).
inline std::string ReplaceLowerCaseChords(std::string_view text)
{
    return TransposeText(text, 0, LookupTable::LowerCase());
}

// The same, with the line ends `lineEnds` asks for.
inline std::string ReplaceLowerCaseChords(std::string_view text, LineEnds lineEnds)
{
    return TransposeText(text, 0, TransposeOptions{false, lineEnds}, LookupTable::LowerCase());
}

} // namespace fw
