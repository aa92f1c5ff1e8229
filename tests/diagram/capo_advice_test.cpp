#include "diagram/capo_advice.h"
#include "diagram/chord_shape.h"
#include "engine/song_analysis.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fw {
namespace {

using testing::ElementsAre;

CChordShape Shape(const char* root, const char* type, int rootPitchClass, int variation, int stretch,
                  int baseFret = 0)
{
    CChordShape shape;
    shape.SetVariationIndex(variation);
    shape.SetStretchIndex(stretch);
    shape.SetBaseFret(baseFret);
    shape.Compute(root, "", type, rootPitchClass);
    return shape;
}

TEST(CapoAdvice, WhatAFingeringCosts)
{
    struct Case
    {
        CChordShape shape;
        const char* what;
        int cost;
    };
    const Case cases[] = {
        // 0 3 2 0 1 3 and 0 0 2 2 1 0: open strings, nothing above the third fret.
        {Shape("C", "maj", 0, 3, 1), "C", 1},
        {Shape("A", "m", 9, 3, 1), "Am", 1},
        // 3 2 0 0 3 3 and 2 0 0 2 3 2 at the first variation.
        {Shape("G", "maj", 7, 0, 1), "G", 1},
        {Shape("D", "maj", 2, 0, 1), "D", 1},
        // 1 3 3 2 1 1: six strings fingered.
        {Shape("F", "maj", 5, 0, 1), "F", 3},
        // 1 3 4 x 1 1: five strings fingered, none open.
        {Shape("D", "7#9", 2, 3, 1), "D7#9", 3},
        // 3 2 0 4 0 1: open strings, but the fourth fret.
        {Shape("G", "7", 7, 3, 1), "G7", 2},
        // Base fret 3: 3 7 5 5 5 3 is 0 4 2 2 2 0 from the capo, open strings at the capo.
        {Shape("C", "maj", 0, 3, 1, 3), "C at 3", 2},
        // Base fret 3: 0 2 2 1 0 4 from the capo.
        {Shape("G", "maj", 7, 3, 1, 3), "G at 3", 2},
        // No string sounds in a window narrower than a fret.
        {Shape("C#", "maj", 1, 0, -3), "no fingering", 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShapeDifficulty(c.shape), c.cost) << c.what;

    // Every shape that reaches above the fifth fret costs 4, however it is fingered.
    int high = 0;
    for (int root = 0; root < 12; ++root)
        for (int variation = 0; variation < 12; ++variation) {
            const CChordShape shape = Shape("R", "maj", root, variation, 3);
            bool above = false;
            for (int k = 0; k < 6; ++k)
                above = above || (shape.IsStringPlayed(k) && shape.FretRow(k) > 5);
            if (above) {
                ++high;
                EXPECT_EQ(ShapeDifficulty(shape), 4) << root << " " << variation;
            }
        }
    EXPECT_GT(high, 0);
}

TEST(CapoAdvice, PlayedChordNamesMoveDownByTheCapo)
{
    struct Case
    {
        const char* name;
        int capo;
        const char* played;
    };
    for (const Case& c : {Case{"Eb", 3, "C"},
                          {"Bb7/F", 1, "A7/E"},
                          {"Cm", 3, "Am"},
                          {"Db", 0, "Db"},
                          {"C#", 1, "C"},
                          {"F#m7b5", 9, "Am7b5"},
                          {"Ab", 8, "C"},
                          {"C/G", 2, "Bb/F"}})
        EXPECT_EQ(PlayedChordName(c.name, c.capo), c.played) << c.name << " capo " << c.capo;
}

// A song in E flat with its barre chords: the capo on the first fret turns them into D, G, A and
// Bm, the first three open; the eighth turns them into G C D Em, as easy, but higher.
TEST(CapoAdvice, ASongInEFlatIsBestPlayedWithTheCapoAtTheFirstFret)
{
    const SongAnalysis song = ScanSong("Eb        Ab     Bb\r\nSome words here\r\nCm   Ab   Bb   Eb\r\n");
    const CapoAdvice advice = AdviseCapo(song, 1, StandardTuning());
    ASSERT_EQ(advice.positions.size(), 10u);
    EXPECT_EQ(advice.best, 1);
    EXPECT_EQ(advice.positions.front().capo, 1);
    EXPECT_THAT(advice.positions.front().chords, ElementsAre("D", "G", "A", "Bm"));
    // D, G and A twice each at 1, Bm (2 2 0 4 0 2) once at 2.
    EXPECT_EQ(advice.positions.front().score, 2 * 1 + 2 * 1 + 2 * 1 + 2);
    EXPECT_EQ(advice.positions[1].capo, 8);
    EXPECT_THAT(advice.positions[1].chords, ElementsAre("G", "C", "D", "Em"));
    EXPECT_EQ(advice.positions[1].score, advice.positions.front().score);
    // As written, every chord is a barre or worse.
    const auto open = std::find_if(advice.positions.begin(), advice.positions.end(),
                                   [](const CapoPosition& p) { return p.capo == 0; });
    ASSERT_NE(open, advice.positions.end());
    EXPECT_THAT(open->chords, ElementsAre("Eb", "Ab", "Bb", "Cm"));
    EXPECT_GE(open->score, 3 * 7);
    // The easiest first, ties to the lower capo; every capo once.
    std::vector<int> capos;
    for (std::size_t i = 0; i < advice.positions.size(); ++i) {
        capos.push_back(advice.positions[i].capo);
        if (i > 0) {
            const CapoPosition& a = advice.positions[i - 1];
            const CapoPosition& b = advice.positions[i];
            EXPECT_TRUE(a.score < b.score || (a.score == b.score && a.capo < b.capo)) << i;
        }
    }
    std::sort(capos.begin(), capos.end());
    EXPECT_THAT(capos, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9));
}

TEST(CapoAdvice, ChordsCountAsOftenAsTheyArePlayed)
{
    // C is open (1) and F a barre (3) without a capo.
    const auto scoreAtZero = [](const char* text) {
        for (const CapoPosition& p : AdviseCapo(ScanSong(text), 1, StandardTuning()).positions)
            if (p.capo == 0)
                return p.score;
        return -1LL;
    };
    EXPECT_EQ(scoreAtZero("C C C F"), 3 * 1 + 3);
    EXPECT_EQ(scoreAtZero("C F F F"), 1 + 3 * 3);
    // A slash bass is the same fingering.
    EXPECT_EQ(scoreAtZero("C/G C C"), 3);
    const CapoAdvice advice = AdviseCapo(ScanSong(""), 1, StandardTuning());
    EXPECT_EQ(advice.best, 0);
    for (const CapoPosition& p : advice.positions) {
        EXPECT_EQ(p.score, 0);
        EXPECT_TRUE(p.chords.empty());
    }
}

TEST(CapoAdvice, NamesThatSoundTheSameAreListedOnce)
{
    const CapoAdvice advice = AdviseCapo(ScanSong("Db C# G"), 1, StandardTuning());
    for (const CapoPosition& p : advice.positions) {
        if (p.capo == 0) {
            EXPECT_THAT(p.chords, ElementsAre("Db", "C#", "G"));
        } else if (p.capo == 1) {
            EXPECT_THAT(p.chords, ElementsAre("C", "F#"));
        }
    }
}

// The advice fingers the song as the diagram would: in the tuning and the stretch chosen.
TEST(CapoAdvice, TheTuningAndTheStretchCount)
{
    const SongAnalysis song = ScanSong("D G A D G Bm A D");
    const CapoAdvice standard = AdviseCapo(song, 1, StandardTuning());
    const CapoAdvice openD = AdviseCapo(song, 1, *ParseTuning("Open D"));
    const CapoAdvice wide = AdviseCapo(song, 3, StandardTuning());
    EXPECT_NE(standard, openD);
    EXPECT_NE(standard, wide);
    for (const CapoAdvice* advice : {&standard, &openD, &wide})
        for (const CapoPosition& p : advice->positions) {
            long long expected = 0;
            for (const ChordRecord& chord : song.chords) {
                CChordShape shape;
                shape.SetTuning(advice == &openD ? *ParseTuning("Open D") : StandardTuning());
                shape.SetVariationIndex(0);
                shape.SetStretchIndex(advice == &wide ? 3 : 1);
                shape.SetBaseFret(p.capo);
                const NameParts parts = SplitChordName(chord.name.View());
                shape.Compute(parts.root, "", parts.suffix, chord.root);
                expected += ShapeDifficulty(shape);
            }
            EXPECT_EQ(p.score, expected) << p.capo;
        }
}

TEST(CapoAdvice, TheCapoLineIsWrittenOrChanged)
{
    struct Case
    {
        std::string text;
        int capo;
        std::string result;
    };
    const Case cases[] = {
        // A Capo line: its value changes, wherever it stands.
        {"Title\r\nCapo : 2\r\nG D\r\n", 5, "Title\r\nCapo : 5\r\nG D\r\n"},
        {"Title\r\nCapo : 2\r\nG D\r\n", 0, "Title\r\nCapo : Open\r\nG D\r\n"},
        {"capo:Open G", 3, "capo:3 G"},
        // The last one counts, so it is the one changed.
        {"Capo: 1\nCapo: 4\nG\n", 2, "Capo: 1\nCapo: 2\nG\n"},
        {"G\r\nCapo:", 7, "G\r\nCapo:7"},
        // None: a line before the first chord's, ended as the text's lines are.
        {"Amazing Grace\r\n\r\n   G     C\r\nAmazing grace\r\n", 3,
         "Amazing Grace\r\n\r\nCapo : 3\r\n   G     C\r\nAmazing grace\r\n"},
        {"Title\nG C\n", 1, "Title\nCapo : 1\nG C\n"},
        {"G C", 2, "Capo : 2\r\nG C"},
        {"no chords", 4, "Capo : 4\r\nno chords"},
        // No Capo line is needed for none.
        {"Title\nG C\n", 0, "Title\nG C\n"},
    };
    for (const Case& c : cases) {
        const TextEdit edit = CapoEdit(c.text, ScanSong(c.text), c.capo);
        std::string result = c.text;
        result.replace(edit.start, edit.end - edit.start, edit.text);
        EXPECT_EQ(result, c.result) << c.text << " capo " << c.capo;
        const SongAnalysis after = ScanSong(result);
        EXPECT_EQ(LeadingInteger(after.capo), c.capo) << result;
        EXPECT_EQ(after.chords.size(), ScanSong(c.text).chords.size()) << result;
    }
    EXPECT_EQ(CapoEdit("G", ScanSong("G"), 0), TextEdit{});
}

} // namespace
} // namespace fw
