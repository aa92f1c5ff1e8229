/*
 * Walks scanned songs chord by chord and checks what each move leaves in three shared objects: the
 * song's cursor, the chord shape and the playback context. ScanSong fills the song and leaves its
 * cursor at -1. The selection calls then move the cursor, compute the shape with the variation and
 * stretch set on it beforehand, and write duration and pattern fields. A call that returns false
 * leaves the shape's title as it was.
 */
#include "diagram/chord_playback.h"
#include "diagram/chord_selection.h"
#include "diagram/chord_shape.h"

#include <gtest/gtest.h>
#include <string>

namespace fw {
namespace {

constexpr const char* kSong = "StrumVerse : X/3/\r\n"
                              "[StrumVerse]\r\n"
                              "Am7 C/G.. \r\n"
                              "[PickRock] [StrumChorus]\r\n"
                              "Bbsus4 Amin\r\n";

TEST(ChordSelection, ComputesTheChordAndWritesItsPlaybackContext)
{
    SongAnalysis song = ScanSong(kSong);
    // Only the four chord names count; bracketed pattern uses and the definition line add none.
    // The ASSERT also keeps the loop below from running past the scanned chords.
    ASSERT_EQ(song.chords.size(), 4u);
    struct Expected
    {
        const char* title;
        int bassNote;
        int duration;
        const char* strumName;
        const char* strumText;
        const char* pickName;
    };
    // Each dot after a chord adds one to its duration, so "C/G.." lasts 3. Its bass is the 7 of
    // the slash note, not the 0 of C.
    const Expected expected[] = {
        {"Am7", 9, 1, "Verse", "X/3/", "Rock"}, // every pick use lies after it: the first one counts
        {"Cmaj", 7, 3, "Verse", "X/3/", "Rock"},
        {"Bbsus4", 10, 1, "Chorus", "", "Rock"}, // Chorus is used but never defined
        {"Am", 9, 1, "Chorus", "", "Rock"},
    };
    CChordShape shape;
    ChordPlayback playback;
    shape.SetVariationIndex(3);
    shape.SetStretchIndex(1);
    ASSERT_TRUE(SelectFirstChord(song, shape, playback));
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            ASSERT_TRUE(SelectNextChord(song, shape, playback));
        }
        EXPECT_EQ(song.chordCursor, k);
        const Expected& e = expected[k];
        EXPECT_EQ(shape.Title(), e.title) << k;
        EXPECT_EQ(shape.BassNote(), e.bassNote) << k;
        EXPECT_EQ(playback.duration, e.duration) << k;
        EXPECT_EQ(playback.strumPatternName, e.strumName) << k;
        EXPECT_EQ(playback.strumPatternText, e.strumText) << k;
        EXPECT_EQ(playback.pickPatternName, e.pickName) << k;
        EXPECT_EQ(playback.pickPatternText, "") << k;
    }
    // The fingering is the one the name parts give.
    CChordShape direct;
    // The cursor stands on "Amin" after the loop, and both shapes need the same variation and
    // stretch for their notes to be comparable.
    direct.SetVariationIndex(3);
    direct.SetStretchIndex(1);
    direct.Compute("A", "", "m", 9);
    EXPECT_EQ(shape.StringNotes(), direct.StringNotes());
    // Flat labels for a B-flat root.
    SelectPreviousChord(song, shape, playback);
    // One step back from "Amin" lands on "Bbsus4". Any string may carry the root, so one matching
    // label is enough.
    bool bb = false;
    for (const std::string& label : shape.StringLabels())
        bb = bb || label == "Bb";
    EXPECT_TRUE(bb);
}

TEST(ChordSelection, NamesStayWhenTheSongUsesNoPatterns)
{
    SongAnalysis song = ScanSong("StrumVerse : XXXX\r\nG D\r\n");
    CChordShape shape;
    ChordPlayback playback;
    // The fields start with values of their own so that a kept name can be told from one that was
    // written or cleared.
    playback.strumPatternName = "Kept";
    playback.pickPatternName = "Also kept";
    playback.strumPatternText = "stale";
    ASSERT_TRUE(SelectFirstChord(song, shape, playback));
    EXPECT_EQ(playback.strumPatternName, "Kept");
    EXPECT_EQ(playback.pickPatternName, "Also kept");
    EXPECT_EQ(playback.strumPatternText, ""); // no use in force: no text
    EXPECT_EQ(shape.Title(), "Gmaj");
}

TEST(ChordSelection, CursorWrapsBothWays)
{
    SongAnalysis song = ScanSong("C F G");
    CChordShape shape;
    ChordPlayback playback;
    struct Step
    {
        bool (*move)(SongAnalysis&, CChordShape&, ChordPlayback&);
        int cursor;
    };
    // Previous before any chord is selected goes to the last one.
    const Step steps[] = {{SelectPreviousChord, 2}, {SelectNextChord, 0}, {SelectPreviousChord, 2},
                          {SelectNextChord, 0},     {SelectNextChord, 1}, {SelectFirstChord, 0}};
    // The cursor carries over from step to step, so the order of the table matters: -1, 2, 0, 2,
    // 0, 1, 0.
    for (const Step& step : steps) {
        ASSERT_TRUE(step.move(song, shape, playback));
        EXPECT_EQ(song.chordCursor, step.cursor);
        EXPECT_EQ(shape.RootName(), std::string(1, "CFG"[step.cursor]));
    }
    // Back to the state after a scan: next then starts at the first chord, where previous went to
    // the last.
    song.chordCursor = -1;
    EXPECT_TRUE(SelectNextChord(song, shape, playback));
    EXPECT_EQ(song.chordCursor, 0);
}

TEST(ChordSelection, NothingWithoutAChordAtTheCursor)
{
    SongAnalysis empty = ScanSong("no chords here");
    CChordShape shape;
    ChordPlayback playback;
    for (auto move : {SelectFirstChord, SelectNextChord, SelectPreviousChord})
        EXPECT_FALSE(move(empty, shape, playback));
    EXPECT_EQ(empty.chordCursor, -1);
    EXPECT_EQ(shape.Title(), "");

    SongAnalysis song = ScanSong("C G");
    EXPECT_FALSE(SelectCurrentChord(song, shape, playback)); // cursor -1 after a scan
    // The song has two chords, so 7 is past the end. It is refused just like -1, and the shape
    // stays uncomputed.
    song.chordCursor = 7;
    EXPECT_FALSE(SelectCurrentChord(song, shape, playback));
    EXPECT_EQ(shape.Title(), "");
}

} // namespace
} // namespace fw
