// fretwise-tool chordpro and chords-over-lyrics: a song converted between chords over lyrics and
// ChordPro on standard output.
#include "command.h"
#include "engine/chordpro_convert.h"
#include "option_values.h"
#include "song_text.h"
#include "standard_output.h"

#include <string>

namespace fw::tool {
namespace {

// The conversion is complete before WriteStandardOutput is called, so an error thrown while
// reading or converting leaves standard output empty.
int RunChordPro(Args args)
{
    const SongText song(SingleFile(args, "chordpro"));
    WriteStandardOutput(ToChordPro(song.View()));
    return 0;
}

// Takes the same steps in the other direction, with the same rule that output comes last.
int RunChordsOverLyrics(Args args)
{
    const SongText song(SingleFile(args, "chords-over-lyrics"));
    WriteStandardOutput(ToChordsOverLyrics(song.View()));
    return 0;
}

} // namespace

// The initialisers follow the order of Command's members: name, usage text, function. The extern
// is needed because a namespace-scope const is otherwise local to its source file.
extern const Command kChordProCommand{
    "chordpro",
    "usage: fretwise-tool chordpro FILE\n"
    "Writes the song in ChordPro: each chord line merged into the lyric line below it as inline\n"
    "[chords], the title as {title: ...}, Tempo and Capo lines as {tempo: ...} and {capo: ...}, a\n"
    "chorus between {start_of_chorus} and {end_of_chorus}, other section labels as {comment: ...},\n"
    "tablature between {start_of_tab} and {end_of_tab}. FILE may be - for standard input.\n",
    RunChordPro};

// The name here and the one passed to SingleFile are separate literals, so renaming the subcommand
// means changing both, and the usage text too.
extern const Command kChordsOverLyricsCommand{
    "chords-over-lyrics",
    "usage: fretwise-tool chords-over-lyrics FILE\n"
    "Writes a ChordPro song as chords over lyrics: the chords of each line in a chord line above it,\n"
    "at the columns of the syllables they stand before, the directives as the program's own lines\n"
    "(Title :, Tempo :, Capo :) or as plain title, label and comment lines. FILE may be - for\n"
    "standard input.\n",
    RunChordsOverLyrics};

} // namespace fw::tool
