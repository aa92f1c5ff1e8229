#pragma once

#include "diagram/chord_shape.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A song made ready for the page: its header values, the lines of its body in character columns
// with the places of its chords, and the chords whose diagrams it shows. Plain logic on the
// engine's text (UTF-8 bytes, each line with its own line end).
namespace fw::songbook {

// Columns between tab stops, as the editor shows a song.
inline constexpr int kTabWidth = 8;

// A chord in a line: `width` columns from `column`, its name and bass note as written.
struct ChordSpan
{
    int column = 0;
    int width = 0;

    bool operator==(const ChordSpan&) const = default;
};

// One line of the body: one character per column (tabs expanded, control characters as blanks),
// the chords in it in column order, and whether it holds chords and nothing else but bar and
// repeat marks (a chord line, which stays with the lyric line below it).
struct SheetLine
{
    std::u32string cells;
    std::vector<ChordSpan> chords;
    bool chordLine = false;

    int Columns() const { return static_cast<int>(cells.size()); }
    bool Blank() const;
};

// A chord whose diagram the song shows: its name as the song writes it (with the bass note of a
// slash chord) and what the shape calculator needs.
struct SheetChord
{
    std::string title; // as first written: "C/G", "Amin7"
    std::string root;  // "C", "Bb"
    std::string type;  // "maj" when the name has nothing after the root
    std::string bass;  // empty when the chord has none
    int rootPitchClass = 0;
};

struct SongSheet
{
    std::string title;               // never empty (the fallback name when the song has no text)
    std::string keyName;             // the key the song is guessed to be in: "G Major / E Minor"
    std::optional<std::string> capo; // the capo text, when the song sets one
    std::optional<int> tempo;        // beats per minute, when the song sets them
    std::string capoText;            // the capo text the shapes are computed with ("Open" by default)
    std::vector<SheetLine> lines;    // the body
    std::vector<SheetChord> chords;  // every chord used, in the order of the Chords Used list
};

// The sheet of a song text. Directive lines (tempo, capo, chord length, patterns, title) are left
// out of the body; their values go into the header. The title is the song's own (SongTitle of the
// engine: its title line, else its first line with text, which then leaves the body when it holds
// no chord), else `fallbackTitle`. Blank lines at the start and end of the body are dropped and runs of blank
// lines become one. Chords are what the song scan finds, so the sheet shows what the program
// transposes and plays.
SongSheet MakeSongSheet(std::string_view text, std::string_view fallbackTitle);

// True for a line that only sets the song's playback values or its title: a line whose first word
// is a directive with a value ("Tempo : 96 bpm", "Capo: 2", "StrumVerse : X/X/"), a pattern use
// alone ("[StrumVerse]"), a pick line as the audio control panel writes it ("PickArp.2 : X///")
// or a title line ("Title : Amazing Grace", "{title: Amazing Grace}"). `line` has no line end.
bool IsDirectiveLine(std::string_view line);

// The choices that steer the diagrams' shapes, as in the chord diagram window: variation 1..12 and
// finger stretch 3..6 frets.
struct ShapeChoice
{
    int variation = 4;
    int stretch = 4;
};

// The fingering of a sheet's chord, computed as the song view computes the current chord, with the
// song's capo as the base fret.
CChordShape ShapeOf(const SheetChord& chord, const ShapeChoice& choice, std::string_view capoText);

} // namespace fw::songbook
