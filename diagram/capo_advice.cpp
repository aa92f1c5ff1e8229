/*
 * Rates a song's chords for a range of capo positions and builds the text edit that writes a
 * chosen capo into the song. AdviseCapo groups the chord records by name, fingers each group once
 * per capo and adds up ShapeDifficulty times the number of plays. The positions are then sorted by
 * score, and CapoTableRow turns one of them into a line of text. CapoEdit only computes a
 * replacement; applying it is left to the caller.
 */
#include "capo_advice.h"

#include "chord_shape.h"
#include "engine/directives.h"
#include "engine/transposition.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace fw {
namespace {

// The fewest strings a fingering sounds to be one.
constexpr int kFewestStrings = 3;
// More fingered strings than fingers to hold them one each: the first finger lies across.
constexpr int kMostSingleFingers = 4;
constexpr int kHighestLowFret = 5;
constexpr int kHighestOpenShapeFret = 3;

// The variation the advice fingers every chord with: "1st".
constexpr int kAdviceVariation = 0;

// A line end as the text's lines end: the first one it has, CR LF when it has none.
std::string_view LineEndOf(std::string_view text)
{
    // Only the first line feed decides, so a text that mixes both line ends follows its first
    // line. The test for 0 keeps the look at the byte before it inside the text.
    const std::size_t lineFeed = text.find('\n');
    if (lineFeed != std::string_view::npos && (lineFeed == 0 || text[lineFeed - 1] != '\r'))
        return "\n";
    return "\r\n";
}

std::size_t LineStart(std::string_view text, std::size_t at)
{
    // Either half of a CR LF stops the walk. In "Title\r\nG D" position 9 goes back to 7, just
    // past the line feed.
    while (at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r')
        --at;
    return at;
}

} // namespace

int ShapeDifficulty(const CChordShape& shape)
{
    int sounding = 0;
    int fingered = 0;
    int open = 0;
    int highest = 0;
    for (int k = 0; k < CChordShape::kStringCount; ++k) {
        if (!shape.IsStringPlayed(k))
            continue;
        ++sounding;
        const int fret = shape.FretRow(k);
        highest = std::max(highest, fret);
        (fret == 0 ? open : fingered) += 1;
    }
    // The first test that matches wins, so six strings fingered at row 7 cost 4, not the barre's
    // 3. Rows 3 2 0 1 0 with the sixth string unplayed have a highest row of 3 and two open
    // strings, and cost 1.
    if (sounding < kFewestStrings)
        return kNoFingeringCost;
    if (highest > kHighestLowFret)
        return kHighShapeCost;
    if (fingered > kMostSingleFingers)
        return kBarreShapeCost;
    if (open > 0 && highest <= kHighestOpenShapeFret)
        return kOpenShapeCost;
    return kOtherShapeCost;
}

std::string CapoTableRow(const CapoPosition& position, bool best)
{
    char numbers[48];
    std::snprintf(numbers, sizeof numbers, "%4d  %5lld ", position.capo, position.score);
    std::string row = numbers;
    for (const std::string& chord : position.chords)
        row += ' ' + chord;
    if (best)
        row += kBestCapoMark;
    return row;
}

std::string PlayedChordName(std::string_view name, int capo)
{
    return capo == 0 ? std::string(name) : TransposeText(name, -capo);
}

CapoAdvice AdviseCapo(const SongAnalysis& song, int stretchIndex, const Tuning& tuning)
{
    // Each chord is played as often as the song names it; its fingering depends on its name only.
    std::map<std::string, std::pair<const ChordRecord*, int>> plays;
    for (const ChordRecord& chord : song.chords) {
        auto& [first, count] = plays[std::string(chord.name.View())];
        // A new key starts with a null pointer and a count of 0, which marks the first play of a
        // name.
        if (first == nullptr)
            first = &chord;
        ++count;
    }

    CapoAdvice advice;
    for (int capo = 0; capo <= kHighestAdvisedCapo; ++capo) {
        CapoPosition position;
        position.capo = capo;
        std::set<std::string> named;
        // Different names can meet once moved: C# and Db are both played as C at capo 1, and the
        // set keeps the second out.
        for (const std::string& name : song.chordsUsed) {
            std::string played = PlayedChordName(name, capo);
            if (named.insert(played).second)
                position.chords.push_back(std::move(played));
        }
        CChordShape shape;
        shape.SetTuning(tuning);
        shape.SetVariationIndex(kAdviceVariation);
        shape.SetStretchIndex(stretchIndex);
        shape.SetBaseFret(capo);
        for (const auto& [name, play] : plays) {
            const ChordRecord& chord = *play.first;
            const NameParts parts = SplitChordName(chord.name.View());
            // The written chord goes in, not the played name: the base fret already accounts for
            // the capo.
            shape.Compute(parts.root, chord.bass.View(), parts.suffix, chord.root);
            position.score += ShapeDifficulty(shape) * play.second;
        }
        advice.positions.push_back(std::move(position));
    }
    // The positions were added by rising capo, and a stable sort keeps that order among equal
    // scores.
    std::stable_sort(advice.positions.begin(), advice.positions.end(),
                     [](const CapoPosition& a, const CapoPosition& b) { return a.score < b.score; });
    advice.best = advice.positions.front().capo;
    return advice;
}

TextEdit CapoEdit(std::string_view text, const SongAnalysis& song, int capo)
{
    const std::string value = capo == 0 ? std::string(kDefaultCapo) : std::to_string(capo);
    if (song.capoValue)
        return {song.capoValue->start, song.capoValue->end, value};
    if (capo == 0)
        return {};
    // An insertion is an edit whose start and end are the same place.
    const std::size_t at = song.chords.empty() ? 0 : LineStart(text, song.chords.front().start);
    return {at, at, CapoLine(capo) + std::string(LineEndOf(text))};
}

} // namespace fw
