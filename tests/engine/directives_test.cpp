/*
 * Checks how a song scan reads directives, which are words beginning with a name such as Tempo,
 * Capo, Strum or Pick. With a colon behind it such a word sets a value or defines a pattern;
 * without one, a Strum or Pick word is recorded as a use at its offset. The line builders are
 * tested by scanning what they write, so writer and reader must change together. PatternUseInForce
 * then picks from the recorded uses the one that applies to a chord, and LeadingInteger is tested
 * alone on the number forms that values can hold.
 */
#include "engine/directives.h"
#include "engine/song_analysis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace fw {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

TEST(Directives, TempoChordLengthAndCapoValues)
{
    struct Case
    {
        std::string_view text;
        int tempo;
        int chordLength;
        std::string_view capo;
    };
    // 126, 16 and "Open" are what a scan leaves when no directive sets the field. "TEMPO 96" lacks
    // the colon and keeps 126, while "TEMPO:fast" has one and stores 0, as its value holds no
    // digits. A number too large for an int stops at 2147483647, the last of several directives
    // wins, and a value ends at the first blank, so "2nd fret" gives "2nd".
    for (const Case& c : {Case{"TEMPO: 96", 96, 16, "Open"},
                          {"Tempo : 120 bpm", 120, 16, "Open"},
                          {"TEMPO 96", 126, 16, "Open"},
                          {"TEMPO:fast", 0, 16, "Open"},
                          {"Capo: 3", 126, 16, "3"},
                          {"CHORDLENGTH:8", 126, 8, "Open"},
                          {"tempo:+80 tempo:-5", -5, 16, "Open"},
                          {"Tempo96: 100", 100, 16, "Open"},
                          {"TEMPO:99999999999", 2147483647, 16, "Open"},
                          {"Capo : 2nd fret", 126, 16, "2nd"},
                          {"Capo:/3", 126, 16, "/3"},
                          {"TEMP: 90", 126, 16, "Open"},
                          {"Capo: 3\r\nCapo: 5", 126, 16, "5"}}) {
        const SongAnalysis song = ScanSong(c.text);
        EXPECT_EQ(song.tempo, c.tempo) << c.text;
        EXPECT_EQ(song.chordLength, c.chordLength) << c.text;
        EXPECT_EQ(song.capo, c.capo) << c.text;
    }
}

TEST(Directives, AValueEndsWithTheSong)
{
    // A colon with nothing behind it still sets the field, so the capo becomes empty instead of
    // staying "Open".
    EXPECT_EQ(ScanSong("Capo:").capo, "");
    EXPECT_EQ(ScanSong("Capo: ").capo, "");
    EXPECT_EQ(ScanSong("Capo:3").capo, "3");
    EXPECT_EQ(ScanSong("Tempo:").tempo, 0);
    // Only blanks and colons are skipped before a value, so the carriage return ends it at once
    // and the next line is not taken as the capo.
    EXPECT_EQ(ScanSong("Capo:\r\n").capo, "");
}

TEST(Directives, AValueIsNeverReadForChords)
{
    // "Capo: C/G" sets the capo text; the value is skipped, so C/G is no chord.
    const SongAnalysis song = ScanSong("Capo: C/G A");
    EXPECT_EQ(song.capo, "C/G");
    ASSERT_EQ(song.chords.size(), 1u);
    EXPECT_EQ(song.chords[0].name, "A");
    // The value covers offsets 6 to 8, so scanning goes on at the blank at 9 and finds A at 10.
    EXPECT_EQ(song.chords[0].start, 10u);
}

TEST(Directives, StrumAndPickDefinitionsAndUses)
{
    const std::string text =
        "StrumVerse : X/X/X/X/XX/X/XX/\r\nPickIntro: 1-2-3\r\n[StrumVerse]\r\nG\r\n[PickIntro] C";
    const SongAnalysis song = ScanSong(text);
    EXPECT_THAT(song.strumPatterns, ElementsAre(Pair("Verse", "X/X/X/X/XX/X/XX/")));
    EXPECT_THAT(song.pickPatterns, ElementsAre(Pair("Intro", "1-2-3")));
    // The closing bracket in the search text passes over the definition at offset 0 and finds the
    // use, whose recorded offset is that of the S, not of the bracket.
    EXPECT_THAT(song.strumUses, ElementsAre(PatternUse{"Verse", text.find("StrumVerse]")}));
    EXPECT_THAT(song.pickUses, ElementsAre(PatternUse{"Intro", text.find("PickIntro]")}));
}

TEST(Directives, LyricWordsThatBeginWithANameAreUses)
{
    // "strumming" leaves "ming" after the five letters of the name, and "picked", at offset 10,
    // leaves "ed". A bare "STRUM:" defines a pattern under the empty name.
    const SongAnalysis song = ScanSong("strumming picked STRUM: X");
    EXPECT_THAT(song.strumUses, ElementsAre(PatternUse{"ming", 0}));
    EXPECT_THAT(song.pickUses, ElementsAre(PatternUse{"ed", 10}));
    EXPECT_THAT(song.strumPatterns, ElementsAre(Pair("", "X")));
}

TEST(Directives, TheLaterDefinitionOfANameCounts)
{
    const SongAnalysis song = ScanSong("StrumA: X/ StrumA: XX StrumB: /X");
    EXPECT_THAT(song.strumPatterns, ElementsAre(Pair("A", "XX"), Pair("B", "/X")));
}

TEST(Directives, RescanForgetsDeletedUses)
{
    SongAnalysis song = ScanSong("[PickA] C PickB: 123");
    ASSERT_EQ(song.pickUses.size(), 1u);
    // Scanning into a filled object must empty its pattern maps and use lists, or the pick use
    // would outlive the text it came from.
    ScanSong("C", song);
    EXPECT_THAT(song.pickUses, IsEmpty());
    EXPECT_THAT(song.pickPatterns, IsEmpty());
}

// The lines the audio control panel writes into songs read back as the values they were built from.
TEST(Directives, TheLineBuildersReadBack)
{
    EXPECT_EQ(TempoLine(140), "Tempo : 140 bpm");
    EXPECT_EQ(ChordLengthLine(8), "ChordLength : 8");
    EXPECT_EQ(StrumLine("Rock", "X///X///X///X///"), "StrumRock : X///X///X///X///");
    EXPECT_EQ(StrumUseLine("Rock"), "[StrumRock]");
    EXPECT_EQ(PickLine("Arp", 2, "X   X"), "PickArp.2 : X   X");
    EXPECT_EQ(PickUseLine("Arp"), "[PickArp]");

    const std::string text = TempoLine(96) + "\r\n" + ChordLengthLine(8) + "\r\n" +
                             StrumLine("Chorus", "X/X/XX//") + "\r\n" + StrumUseLine("Chorus") + "\r\n" +
                             PickUseLine("Preset1") + "\r\n" + PickLine("Arp", 2, "1/2/3/") + "\r\n" +
                             PickUseLine("Arp") + "\r\nG D Em C\r\n";
    const SongAnalysis song = ScanSong(text);
    EXPECT_EQ(song.tempo, 96);
    EXPECT_EQ(song.chordLength, 8);
    EXPECT_THAT(song.strumPatterns, ElementsAre(Pair("Chorus", "X/X/XX//")));
    EXPECT_THAT(song.strumUses, ElementsAre(PatternUse{"Chorus", text.find("StrumChorus]")}));
    // A pick row line is read as a use of its pattern: the full stop ends the word.
    EXPECT_THAT(song.pickUses, ElementsAre(PatternUse{"Preset1", text.find("PickPreset1")},
                                           PatternUse{"Arp", text.find("PickArp.")},
                                           PatternUse{"Arp", text.find("PickArp]")}));
    // The colon in "PickArp.2 : 1/2/3/" follows the word "2", which is no directive name, so no
    // pattern gets defined.
    EXPECT_THAT(song.pickPatterns, IsEmpty());
    EXPECT_THAT(song.chordsUsed, ElementsAre("G", "D", "Em", "C"));
}

// Every value the panel's fields allow comes back from the line it writes.
TEST(Directives, EveryTempoAndChordLengthTheirLinesCanCarry)
{
    for (int tempo = 25; tempo <= 250; ++tempo)
        EXPECT_EQ(ScanSong(TempoLine(tempo)).tempo, tempo) << tempo;
    for (int length = 1; length <= 32; ++length)
        EXPECT_EQ(ScanSong(ChordLengthLine(length)).chordLength, length) << length;
}

TEST(PatternUseInForce, LastUseAtOrBeforeTheChordElseTheFirst)
{
    const std::vector<PatternUse> uses{{"Intro", 100}, {"Verse", 200}};
    struct Case
    {
        std::size_t chord;
        std::string_view expected;
    };
    // A use at the chord's own offset already counts, so 200 gives "Verse". Offset 50 lies before
    // both uses and falls back to the first.
    for (const Case& c : {Case{50, "Intro"}, {100, "Intro"}, {150, "Intro"}, {200, "Verse"}, {250, "Verse"}})
        EXPECT_EQ(PatternUseInForce(uses, c.chord)->name, c.expected) << c.chord;
    // With no uses there is nothing to fall back to, so callers have to expect a null pointer.
    EXPECT_EQ(PatternUseInForce({}, 10), nullptr);
}

TEST(LeadingInteger, SignDigitsAndNothing)
{
    struct Case
    {
        std::string_view text;
        int value;
    };
    // Leading blanks are skipped, but a sign must touch its digits, so "- 3" gives 0. Values
    // beyond the range of int stop at its ends; the lowest is written as a subtraction because
    // 2147483648 does not fit an int.
    for (const Case& c : {Case{"96", 96},
                          {"  42x", 42},
                          {"-7", -7},
                          {"+3", 3},
                          {"fast", 0},
                          {"", 0},
                          {"- 3", 0},
                          {"-99999999999", -2147483647 - 1},
                          {"2147483647", 2147483647}})
        EXPECT_EQ(LeadingInteger(c.text), c.value) << c.text;
}

} // namespace
} // namespace fw
