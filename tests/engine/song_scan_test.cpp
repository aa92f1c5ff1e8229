/*
 * Checks ScanSong, which turns song text into a SongAnalysis, in its three forms: returning a
 * fresh analysis, refilling one the caller holds, and handing the chords over in batches. The
 * chord tests turn each record into a line of text and compare it with a table of expected lines.
 * The refill and batch tests take a fresh scan as their standard, so they prove agreement between
 * the forms, while the last test holds whole analyses against a separate plain implementation.
 */
#include "engine/song_analysis.h"
#include "reference_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace fw {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A chord as a line of text, so a failing case shows what was found.
std::string Describe(const ChordRecord& c)
{
    // The bass and the minor flag appear only when set, and the number after x is the duration, so
    // C/G.. at the start of a text reads "C/G @0-3 root 0 x3".
    return std::string(c.name) + (c.bass.empty() ? "" : "/" + std::string(c.bass)) + " @" +
           std::to_string(c.start) + "-" + std::to_string(c.end) + " root " + std::to_string(c.root) +
           (c.minor ? " minor" : "") + " x" + std::to_string(c.duration);
}

std::vector<std::string> Chords(std::string_view text)
{
    std::vector<std::string> found;
    // The range is a data member of the returned temporary, so the loop keeps the whole analysis
    // alive. A getter returning a reference in its place would leave it dangling before C++23.
    for (const ChordRecord& chord : ScanSong(text).chords)
        found.push_back(Describe(chord));
    return found;
}

TEST(SongScan, EmptySongHasNothingAndTheDefaults)
{
    const SongAnalysis song = ScanSong("");
    EXPECT_THAT(song.chords, IsEmpty());
    EXPECT_THAT(song.chordsUsed, IsEmpty());
    EXPECT_EQ(song.tempo, 126);
    EXPECT_EQ(song.chordLength, 16);
    EXPECT_EQ(song.capo, "Open");
    EXPECT_EQ(song.chordCursor, -1);
    EXPECT_EQ(song, SongAnalysis{});
}

// Roots count semitones up from C, so A is 9 and Bb is 10. The duration starts at 1 and each mark
// behind the chord adds 1: C... gives 4. A slash before a bass is no mark, so C/ gives 2 but C/G
// gives 1. Offsets cover the chord as written, bass included and marks left out: Amin7 spans 0-5
// though its name becomes Am7.
TEST(SongScan, FindsChordsWithBassMarksAndOffsets)
{
    struct Case
    {
        std::string_view text;
        std::vector<std::string> chords;
    };
    const Case cases[] = {
        {"A man walked in", {"A @0-1 root 9 x1"}},
        {"Am7 Dm G7 C",
         {"Am7 @0-3 root 9 minor x1", "Dm @4-6 root 2 minor x1", "G7 @7-9 root 7 x1", "C @10-11 root 0 x1"}},
        {"C/G.. F", {"C/G @0-3 root 0 x3", "F @6-7 root 5 x1"}},
        {"C C. C... C/// C/ C/G",
         {"C @0-1 root 0 x1", "C @2-3 root 0 x2", "C @5-6 root 0 x4", "C @10-11 root 0 x4",
          "C @15-16 root 0 x2", "C/G @18-21 root 0 x1"}},
        {"D/F# D/Bb C/bb", {"D/F# @0-4 root 2 x1", "D/Bb @5-9 root 2 x1", "C/bb @10-14 root 0 x1"}},
        {"Bad As Dad Ed Bb Ebm", {"Bb @14-16 root 10 x1", "Ebm @17-20 root 3 minor x1"}},
        {"Amin7 Amaj7 Cadd9 Bbsus4",
         {"Am7 @0-5 root 9 x1", "Amaj7 @6-11 root 9 x1", "Cadd9 @12-17 root 0 x1",
          "Bbsus4 @18-24 root 10 x1"}},
        {"A\xe9t\xe9", {"A @0-1 root 9 x1"}},
        {"H X 7th #END# Fb", {"Fb @14-16 root 4 x1"}},
        // N.C. is cut into the words N and C, and the full stop after C is a mark.
        {"N.C.", {"C @2-3 root 0 x2"}},
        {"C/Gsus", {"C/G @0-3 root 0 x1"}},
        {"G\r\nEm\r\n", {"G @0-1 root 7 x1", "Em @3-5 root 4 minor x1"}},
        {"(Am) [C] {G} <D> |E| _F_ *B*",
         {"Am @1-3 root 9 minor x1", "C @6-7 root 0 x1", "G @10-11 root 7 x1", "D @14-15 root 2 x1",
          "E @18-19 root 4 x1", "F @22-23 root 5 x1", "B @26-27 root 11 x1"}},
        {"C\tG", {"C @0-1 root 0 x1", "G @2-3 root 7 x1"}},
        {"C/", {"C @0-1 root 0 x2"}},
        {"am c", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Chords(c.text), c.chords) << c.text;
}

// Names are compared after their spelling is unified, so Amin7 and Am7 share one entry, and C/G
// adds nothing because the bass is not part of the name. The order is that of first appearance.
TEST(SongScan, ChordsUsedListsNamesOnceWithoutRegardToCase)
{
    const SongAnalysis song = ScanSong("Amin7 Am7 C G C/G Am7 Cmin Cm");
    EXPECT_THAT(song.chordsUsed, ElementsAre("Am7", "C", "G", "Cm"));
}

// Enharmonic spellings have cells of their own: Eb and D# share root 3 but count at 27 and 3.
TEST(SongScan, CellCountsCountEachMatchedCell)
{
    const SongAnalysis song = ScanSong("Eb D# Eb Cb Am Amin");
    EXPECT_EQ(song.cellCounts[27], 2); // Eb, alternate major row
    EXPECT_EQ(song.cellCounts[3], 1);  // D#
    EXPECT_EQ(song.cellCounts[35], 1); // Cb
    EXPECT_EQ(song.cellCounts[57], 1); // Am
    EXPECT_EQ(song.cellCounts[9], 1);  // Amin has the root part A
}

TEST(SongScan, MarksRunToTheEndAndTheSentinelWordMeansNothing)
{
    EXPECT_EQ(Chords("G////"), std::vector<std::string>{"G @0-1 root 7 x5"});
    EXPECT_EQ(Chords("C/G"), std::vector<std::string>{"C/G @0-3 root 0 x1"});
    EXPECT_EQ(Chords("#END# A"), std::vector<std::string>{"A @6-7 root 9 x1"});
}

TEST(SongScan, RescanIntoAnAnalysisGivesTheSameAsAFreshScan)
{
    // Fills settings, patterns and chords first, so that anything the refill fails to reset shows
    // up in the comparison.
    SongAnalysis analysis = ScanSong("Tempo: 90 StrumX: X/ PickY: 1 [StrumX] [PickY] Am C/G.. F G");
    analysis.chordCursor = 2;
    ScanSong("CAPO: 2 D", analysis);
    EXPECT_EQ(analysis, ScanSong("CAPO: 2 D"));
    ScanSong("", analysis);
    EXPECT_EQ(analysis, SongAnalysis{});
}

TEST(SongScan, ChordsHandedOverInBatchesAreTheChordsOfTheScan)
{
    std::string book;
    for (int i = 0; book.size() < 200000; ++i)
        book += (i % 7 == 0 ? "Tempo: " + std::to_string(60 + i % 100) + "\r\n" : std::string()) +
                "Am7 C/G.. D/F# Gsus4 Bbmin" + std::to_string(i % 13) + " [StrumA] x\r\n";
    for (const std::string& text : {book, std::string("C G"), std::string()}) {
        const SongAnalysis whole = ScanSong(text);
        ChordList handed;
        std::size_t batches = 0;
        // Starts from a used analysis, since this form too must drop what an earlier scan left.
        SongAnalysis rest = ScanSong("D A Bm G");
        ScanSong(text, rest, [&](std::span<const ChordRecord> chords) {
            EXPECT_FALSE(chords.empty());
            handed.insert(handed.end(), chords.begin(), chords.end());
            ++batches;
        });
        EXPECT_EQ(handed, whole.chords);
        EXPECT_TRUE(rest.chords.empty());
        // The batch form leaves the chord list empty, so the chords are put back before all the
        // other fields are compared at once.
        rest.chords = whole.chords;
        EXPECT_EQ(rest, whole);
        if (text.size() > 100000) {
            EXPECT_GT(batches, 2u);
        }
    }
}

TEST(SongScan, AgreesWithThePlainImplementationOnTrickyTexts)
{
    const std::string_view texts[] = {
        "",
        " ",
        "C",
        "C/",
        "/C",
        "Tempo:",
        "Capo:",
        "Capo::: 3",
        "StrumA:X/X/ C PickB:: 1.2.3 [StrumA] G/B//",
        "TEMPO 96 TEMPO:fast TEMPO:-12bpm CHORDLENGTH:8",
        "Am\r\rC\n\nG\r\n",
        "C#m7b5 Dbmaj7 E#m B#m7 Fbm Cbm",
        "N.C. A.A.A. A/A/A A/B#/C",
        "strumming picked capos tempos",
        "Ebm/Bb.. Gsus4/D///",
    };
    for (std::string_view text : texts)
        EXPECT_EQ(ScanSong(text), reference::Scan(text)) << text;
}

} // namespace
} // namespace fw
