/*
 * Checks key names, key detection from a scan's cell counts, and the choice that ties together a
 * current key, a new key and a number of semitones. Keys are numbers from 0 for C to 11 for B.
 * Changing one of the three values updates another, so the tests run calls in sequence and each
 * step builds on the state before it.
 */
#include "engine/key.h"
#include "engine/song_analysis.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

TEST(KeyNames, TwelveMajorAndRelativeMinorNames)
{
    EXPECT_EQ(KeyName(0), "C Major / A Minor");
    EXPECT_EQ(KeyName(6), "F# Major / D# Minor");
    EXPECT_EQ(KeyName(7), "G Major / E Minor");
    EXPECT_EQ(KeyName(11), "B Major / G# Minor");
}

TEST(DetectKey, MostFrequentMajorRootWithTiesToTheLowest)
{
    struct Case
    {
        std::string_view song;
        int key;
    };
    // Minor chords do not count, but "Amin" does, because its root part is "A" and "min" is a
    // suffix, so A beats C by 2 to 1. Eb and D# are counted together as 3. In "Bb/F F" the bass
    // adds nothing, leaving a tie that the lower root 5 wins.
    for (const Case& c : {Case{"G G C D G Em", 7},
                          {"C G F G C", 0},
                          {"Am Dm Em", 0},
                          {"", 0},
                          {"Eb D# C", 3},
                          {"Cb Cb C", 11},
                          {"Amin Amin7 C", 9},
                          {"Am Am7 Am C", 0},
                          {"Bb/F F", 5}}) {
        EXPECT_EQ(DetectKey(ScanSong(c.song).cellCounts), c.key) << c.song;
    }
}

TEST(KeyChoice, StartsAtC)
{
    const KeyChoice choice;
    EXPECT_EQ(choice.CurrentKey(), 0);
    EXPECT_EQ(choice.NewKey(), 0);
    EXPECT_EQ(choice.Semitones(), 0);
}

TEST(KeyChoice, TheThreeValuesFollowEachOther)
{
    KeyChoice choice;
    choice.AfterDetection(DetectKey(ScanSong("G G C D G Em").cellCounts));
    EXPECT_EQ(choice.CurrentKey(), 7);
    EXPECT_EQ(choice.NewKey(), 8);
    EXPECT_EQ(choice.Semitones(), 1);

    choice.NewKeyChosen(2);
    // From 7 up to 2 is (2 - 7) modulo 12 = 7 semitones.
    EXPECT_EQ(choice.Semitones(), 7);

    choice.AfterDetection(11);
    EXPECT_EQ(choice.NewKey(), 0);

    KeyChoice fromC;
    fromC.SemitonesEntered(-3);
    // A negative entry is brought into 0 to 11, so -3 becomes 9 and -25 becomes 11, while 14 stays
    // 14 and only the new key wraps to 2.
    EXPECT_EQ(fromC.Semitones(), 9);
    EXPECT_EQ(fromC.NewKey(), 9);
    fromC.SemitonesEntered(14);
    EXPECT_EQ(fromC.Semitones(), 14);
    EXPECT_EQ(fromC.NewKey(), 2);
    fromC.SemitonesEntered(-25);
    EXPECT_EQ(fromC.Semitones(), 11);

    fromC.SemitonesEntered(2);
    // Choosing the current key keeps the semitones and moves the new key: 10 + 2 wraps to 0.
    fromC.CurrentKeyChosen(10);
    EXPECT_EQ(fromC.NewKey(), 0);
    EXPECT_EQ(fromC.Semitones(), 2);
}

TEST(KeyChoice, AfterTranspositionTheNewKeyBecomesCurrent)
{
    KeyChoice choice;
    choice.SemitonesEntered(2);
    ASSERT_EQ(choice.NewKey(), 2);
    choice.AfterTransposition(2);
    EXPECT_EQ(choice.CurrentKey(), 2);
    EXPECT_EQ(choice.NewKey(), 4);
    EXPECT_EQ(choice.Semitones(), 2);

    // Replacing lower-case chords transposes by 0: the current key catches up, the new key stays.
    choice.AfterTransposition(0);
    EXPECT_EQ(choice.CurrentKey(), 4);
    EXPECT_EQ(choice.NewKey(), 4);
}

} // namespace
} // namespace fw
