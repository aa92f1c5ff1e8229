#pragma once

#include "diagram/chord_shape.h"
#include "engine/tuning.h"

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

// The choices that steer the diagrams' shapes, as in the chord diagram window: variation 1..12 and
// finger stretch 3..6 frets.
struct ShapeChoice
{
    int variation = 4;
    int stretch = 4;
};

// The choices of a book that a song's sheet depends on: the shapes', the tuning of the songs that
// name none (the chosen one), and whether the capo advisor sets each song's capo.
struct SheetChoices
{
    ShapeChoice shapes;
    Tuning tuning = StandardTuning();
    bool capoAdvice = false;
};

// The capo the advisor sets a song to, and the song's chords as they are played there (Chords
// Used moved down by the capo, each name once).
struct AdvisedCapo
{
    int capo = 0;
    std::vector<std::string> played;

    bool operator==(const AdvisedCapo&) const = default;
};

struct SongSheet
{
    std::string title;               // never empty (the fallback name when the song has no text)
    std::string keyName;             // the key the song is guessed to be in: "G Major / E Minor"
    std::optional<std::string> capo; // the capo text, when the song sets one
    std::optional<int> tempo;        // beats per minute, when the song sets them
    // The capo text the shapes are computed with: the song's ("Open" by default), or the advised
    // capo's number ("Open" for none).
    std::string capoText;
    // The tuning the shapes are computed on: the song's Tuning line, else the chosen one.
    Tuning tuning = StandardTuning();
    // The advisor's capo, when it asks for another one than the song's.
    std::optional<AdvisedCapo> advisedCapo;
    std::vector<SheetLine> lines;   // the body
    std::vector<SheetChord> chords; // every chord used, in the order of the Chords Used list
    // The lines the header's values take on the page (HeaderValues as the painter sets them):
    // the painter measures them before the book is laid out.
    int headerLines = 1;
};

// The sheet of a song text. Directive lines (tempo, capo, tuning, chord length, patterns, title)
// are left out of the body; their values go into the header. The title is the song's own
// (SongTitle of the engine: its title line, else its first line with text, which then leaves the
// body when it holds no chord), else `fallbackTitle`. Blank lines at the start and end of the body
// are dropped and runs of blank lines become one. Chords are what the song scan finds, so the
// sheet shows what the program transposes and plays.
//
// With the capo advice, the song is judged as the capo advisor judges it (AdviseCapo with the
// chosen stretch, on the song's tuning) and set to its best capo as if the song had that Capo
// line: the chords and the key stay, since they name what sounds, and the shapes are computed
// from the advised capo up. A song keeps its own capo (none counts as 0) when that capo scores as
// well as the best one.
SongSheet MakeSongSheet(std::string_view text, std::string_view fallbackTitle,
                        const SheetChoices& choices = {});

// The values of the header below the title, in this order: "Key: G Major / E Minor"; the tuning
// when it is not Standard, a built-in one with its notes ("Tuning: Open G (D G D G B D)", unless
// the name is the notes: "Tuning: DADGAD"), another as its notes ("Tuning: C G C F A D"); the
// capo, as the song writes it ("Capo: 3") or advised, with the chords played there ("Capo 1
// (advised): D G A Bm", "No capo (advised): G C D"); the tempo ("Tempo: 96 bpm").
std::vector<std::string> HeaderValues(const SongSheet& sheet);

// The fingering of a sheet's chord, computed as the song view computes the current chord, with the
// song's capo as the base fret, on the tuning given.
CChordShape ShapeOf(const SheetChord& chord, const ShapeChoice& choice, std::string_view capoText,
                    const Tuning& tuning = StandardTuning());

// The fingerings of every chord of a sheet (its chords, capo text and tuning).
std::vector<CChordShape> ShapesOf(const SongSheet& sheet, const ShapeChoice& choice);

} // namespace fw::songbook
