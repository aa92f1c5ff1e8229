#pragma once

#include <string>
#include <string_view>

// A song converted between chords over lyrics (chord lines above their lyric lines, as Fretwise
// and the chord sites write songs) and ChordPro (chords inline in brackets, directives in
// braces), the format most chord collections and programs exchange. What counts as a chord is
// what the transposition rewrites: a word whose root part names a note.
//
// Chords over lyrics to ChordPro and back gives the song back byte for byte, with these
// exceptions, which cannot be written both ways:
// - a chord line that is merged into its lyric line loses its trailing blanks;
// - a lyric line with a chord at or after its last character loses its trailing blanks (the
//   chord's column is written as blanks before it, which read back as the padding they are);
// - a line that is ChordPro already (a chord in brackets, a directive line such as {title: x})
//   reads back as ChordPro reads it.
// Where a merge would not read back exactly (a chord line with tabs, a chord above the middle
// of a tab, differing line ends), the chord line is kept as a line of inline chords instead.
namespace fw {

// The song in ChordPro, with each line's own line end:
// - the song's first line with text, when it has no title of its own, as {title: ...}; a
//   "Title : x" line as {t: x}; "Tempo : 96 bpm" as {tempo: 96}; "Capo : 2" as {capo: 2};
// - a chord line followed by a lyric line as one line with each chord in brackets before the
//   character at its column ("[G]Amazing [C]grace"), a chord beyond the end of the lyric after
//   blanks up to its column; any other chord line as a line of inline chords in place
//   ("[G]   [D]"), and a line of chords and bar marks likewise ("| [G] . . | [C] |");
// - a chorus label ("Chorus:", "[Chorus 2]", "Refrain") followed by a block of lines as
//   {start_of_chorus: label} ... {end_of_chorus} ({soc: Chorus 2} ... {eoc} for "[Chorus 2]";
//   "Chorus" and "[Chorus]" without a label), any other section label ("Verse 2", "[Intro]")
//   and any other line "[x]" as a comment ({comment: Verse 2}, {c: Intro});
// - two or more lines of guitar tablature (with the chord line above them) between
//   {start_of_tab} and {end_of_tab};
// - every other line as it is (lyrics, the song's other own lines such as "[StrumVerse]" and
//   "ChordLength : 8", ChordPro directive and comment lines, blank lines).
std::string ToChordPro(std::string_view song);

// The song in chords over lyrics: the reverse of ToChordPro for what it writes, and what other
// ChordPro gives:
// - a line with chords in brackets as a chord line, each chord at the column of the character it
//   stands before (moved right, and the lyric with it, where it would touch the chord before it),
//   above the lyric line; a line of nothing but chords, blanks and bar marks with the brackets
//   taken away ("[G] [D]" is "G D"); a bracket that is not a chord ([Intro], [x2]) stays text;
// - {title: x} as the line x when it comes before any text, else "Title : x" as {t: x} is;
//   {subtitle: x} as x; {tempo: 96} as "Tempo : 96 bpm"; {capo: 2} as "Capo : 2";
// - {start_of_chorus: label} as the label line ("Chorus" without a label), {soc: x} as "[x]"
//   ("[Chorus]"), {start_of_verse} and {start_of_bridge} likewise ("Verse", "Bridge"), their
//   ends and {start_of_tab} and {end_of_tab} left out, the tablature as it is;
// - {comment: x} (and {ci: x}, {cb: x}, {highlight: x}) as x, {c: x} as "[x]";
// - every other line as it is, other directives and the lines of grids and other blocks too.
std::string ToChordsOverLyrics(std::string_view song);

} // namespace fw
