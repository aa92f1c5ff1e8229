#include "engine/directives.h"
#include "engine/song_analysis.h"

#include <cstdio>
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
    EXPECT_EQ(ScanSong("Capo:").capo, "");
    EXPECT_EQ(ScanSong("Capo: ").capo, "");
    EXPECT_EQ(ScanSong("Capo:3").capo, "3");
    EXPECT_EQ(ScanSong("Tempo:").tempo, 0);
    EXPECT_EQ(ScanSong("Capo:\r\n").capo, "");
}

TEST(Directives, AValueIsNeverReadForChords)
{
    // "Capo: C/G" sets the capo text; the value is skipped, so C/G is no chord.
    const SongAnalysis song = ScanSong("Capo: C/G A");
    EXPECT_EQ(song.capo, "C/G");
    ASSERT_EQ(song.chords.size(), 1u);
    EXPECT_EQ(song.chords[0].name, "A");
    EXPECT_EQ(song.chords[0].start, 10u);
}

TEST(Directives, StrumAndPickDefinitionsAndUses)
{
    const std::string text =
        "StrumVerse : X/X/X/X/XX/X/XX/\r\nPickIntro: 1-2-3\r\n[StrumVerse]\r\nG\r\n[PickIntro] C";
    const SongAnalysis song = ScanSong(text);
    EXPECT_THAT(song.strumPatterns, ElementsAre(Pair("Verse", "X/X/X/X/XX/X/XX/")));
    EXPECT_THAT(song.pickPatterns, ElementsAre(Pair("Intro", "1-2-3")));
    EXPECT_THAT(song.strumUses, ElementsAre(PatternUse{"Verse", text.find("StrumVerse]")}));
    EXPECT_THAT(song.pickUses, ElementsAre(PatternUse{"Intro", text.find("PickIntro]")}));
}

TEST(Directives, LyricWordsThatBeginWithANameAreUses)
{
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
    ScanSong("C", song);
    EXPECT_THAT(song.pickUses, IsEmpty());
    EXPECT_THAT(song.pickPatterns, IsEmpty());
}

// The rhythm lines the audio control panel writes into songs read back as their directives.
TEST(Directives, LinesTheControlPanelWritesReadBack)
{
    auto format = [](const char* pattern, auto... values) {
        char line[200];
        std::snprintf(line, sizeof line, pattern, values...);
        return std::string(line);
    };
    const std::string text = format("Tempo : %d bpm", 96) + "\r\n" + format("ChordLength : %d", 8) + "\r\n" +
                             format("Strum%s : %s", "Chorus", "X/X/XX//") + "\r\n" +
                             format("[Strum%s]", "Chorus") + "\r\n" + format("[Pick%s]", "Preset1") + "\r\n" +
                             format("Pick%s.%d : %s", "Arp", 2, "1/2/3/") + "\r\nG D Em C\r\n";
    const SongAnalysis song = ScanSong(text);
    EXPECT_EQ(song.tempo, 96);
    EXPECT_EQ(song.chordLength, 8);
    EXPECT_THAT(song.strumPatterns, ElementsAre(Pair("Chorus", "X/X/XX//")));
    EXPECT_THAT(song.strumUses, ElementsAre(PatternUse{"Chorus", text.find("StrumChorus]")}));
    EXPECT_THAT(song.pickUses, ElementsAre(PatternUse{"Preset1", text.find("PickPreset1")},
                                           PatternUse{"Arp", text.find("PickArp")}));
    EXPECT_THAT(song.pickPatterns, IsEmpty());
    EXPECT_THAT(song.chordsUsed, ElementsAre("G", "D", "Em", "C"));
}

TEST(PatternUseInForce, LastUseAtOrBeforeTheChordElseTheFirst)
{
    const std::vector<PatternUse> uses{{"Intro", 100}, {"Verse", 200}};
    struct Case
    {
        std::size_t chord;
        std::string_view expected;
    };
    for (const Case& c : {Case{50, "Intro"}, {100, "Intro"}, {150, "Intro"}, {200, "Verse"}, {250, "Verse"}})
        EXPECT_EQ(PatternUseInForce(uses, c.chord)->name, c.expected) << c.chord;
    EXPECT_EQ(PatternUseInForce({}, 10), nullptr);
}

TEST(LeadingInteger, SignDigitsAndNothing)
{
    struct Case
    {
        std::string_view text;
        int value;
    };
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
