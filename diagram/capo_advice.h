#pragma once

#include "engine/song_analysis.h"
#include "engine/tuning.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The capo advisor: how hard a song is to play with the capo at each of the frets 0 to 9, judged
// from the fingerings the chord diagram computes, and the edit that puts a capo into the song.
// Plain logic on the song's analysis; the Tools > Capo Advisor window, fretwise-tool capo and the
// songbook show it.
namespace fw {

class CChordShape;

inline constexpr int kHighestAdvisedCapo = 9;

// What a fingering costs, counted from the capo (the shape's base fret), in the order they are
// tested:
inline constexpr int kNoFingeringCost = 10; // fewer than three strings sound
inline constexpr int kHighShapeCost = 4;    // a string is fingered above the fifth fret
inline constexpr int kBarreShapeCost = 3;   // more than four strings are fingered: a barre
inline constexpr int kOpenShapeCost = 1;    // an open string sounds, nothing above the third fret
inline constexpr int kOtherShapeCost = 2;   // any other fingering
// The fingered frets are the shape's rows (CChordShape::FretRow); a fret of 0 is the capo or the
// nut, so a string held at the capo counts as open.
int ShapeDifficulty(const CChordShape& shape);

// One capo position of a song.
struct CapoPosition
{
    int capo = 0;
    // The song's chords as they are played with the capo there: each name of Chords Used moved
    // down by the capo (as written at 0), each name once, in the order of Chords Used.
    std::vector<std::string> chords;
    // The sum over every chord of the song, as often as it is played, of its ShapeDifficulty.
    long long score = 0;

    bool operator==(const CapoPosition&) const = default;
};

struct CapoAdvice
{
    // The capos 0 to kHighestAdvisedCapo, the easiest first; of equal scores the lower capo first.
    std::vector<CapoPosition> positions;
    // The capo of the easiest position, positions.front().capo.
    int best = 0;

    bool operator==(const CapoAdvice&) const = default;
};

// The advice for a scanned song. Each chord is fingered as the chord diagram fingers it with the
// capo as the base fret: the first variation, the given finger stretch (CChordShape's stretch
// index: 0 to 3 for 3 to 6 frets) and tuning. Nothing else of the song counts; a song without
// chords scores 0 everywhere, so its best capo is 0.
CapoAdvice AdviseCapo(const SongAnalysis& song, int stretchIndex, const Tuning& tuning);

// The advice as a table of plain text, as fretwise-tool capo prints it and the Capo Advisor
// window lists it: a header, then one row a position with the capo, the score and the chords
// played, the best row marked.
inline constexpr std::string_view kCapoTableHeader = "Capo  Score  Chords played";
inline constexpr std::string_view kBestCapoMark = "  (best)";
std::string CapoTableRow(const CapoPosition& position, bool best);

// The name a chord is played as with the capo at `capo` (0 or more): its root and bass moved down
// by the capo, in the names the transposition writes (C C# D Eb E F F# G G# A Bb B); the name as
// it stands at capo 0.
std::string PlayedChordName(std::string_view name, int capo);

// A change of a song's text: the bytes from `start` to `end` become `text`. Nothing to do when
// all three are empty.
struct TextEdit
{
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;

    bool operator==(const TextEdit&) const = default;
};

// The edit that puts the capo at `capo` in a song (`song` is the scan of `text`): the value of
// its Capo line that counts becomes the number (Open for 0); a song without a Capo line gets the
// line "Capo : N" before the line of its first chord (at the start of a song without chords),
// ended as the text's lines are. A song without a Capo line needs none for capo 0. The chords
// stay as they are: they name what sounds, and the capo only moves the fingerings up the neck.
TextEdit CapoEdit(std::string_view text, const SongAnalysis& song, int capo);

} // namespace fw
