/*
 * Checks how ChordPro directives and a song's own lines share out tempo, capo, chord length, title
 * and key. The tests feed short texts to ScanSong, TransposeText or ChordLengthOfTime and compare
 * the result with values worked out by hand. A scan also goes into SongKey, which turns the
 * declared key or, failing that, the chords into a key number. No state passes from one test to
 * another, so they can run in any order.
 */
#include "engine/chordpro_values.h"
#include "engine/key.h"
#include "engine/song_analysis.h"
#include "engine/transposition.h"

#include <gtest/gtest.h>
#include <string>

namespace fw {
namespace {

TEST(ChordProValues, DirectivesGiveTheSongsValuesWhereItsOwnLinesSayNothing)
{
    struct Case
    {
        std::string_view text;
        int tempo;
        int chordLength;
        std::string_view capo;
        std::string_view key;
    };
    // The two unreadable tempos part ways: {tempo:fast} is passed over and leaves the default of
    // 126, while the song's own TEMPO:fast still counts and gives 0.
    for (const Case& c : {
             Case{"{tempo: 96}", 96, 16, "Open", ""},
             {"{tempo:fast}", 126, 16, "Open", ""},
             {"{capo: 2}", 126, 16, "2", ""}, // the brace is no part of the capo
             {"{time: 3/4}", 126, 12, "Open", ""},
             {"{time: 6/8}\n{time: 5/3}", 126, 12, "Open", ""}, // 5/3 does not map
             {"{key: Em}", 126, 16, "Open", "Em"},
             {" {TEMPO : 80 } \r\n{Capo: 3}\r\n", 80, 16, "3", ""},
             {"[G]Amazing {key: D}", 126, 16, "Open", ""}, // not a directive line
             // The song's own directive words come first, wherever they stand.
             {"Tempo : 120 bpm\n{tempo: 96}", 120, 16, "Open", ""},
             {"{tempo: 96}\nTempo : 120 bpm", 120, 16, "Open", ""},
             {"{capo: 2}\nCapo: 3", 126, 16, "3", ""},
             {"ChordLength : 8\n{time: 3/4}", 126, 8, "Open", ""},
             {"{tempo: 96}\nTEMPO:fast", 0, 16, "Open", ""},
         }) {
        const SongAnalysis song = ScanSong(c.text);
        EXPECT_EQ(song.tempo, c.tempo) << c.text;
        EXPECT_EQ(song.chordLength, c.chordLength) << c.text;
        EXPECT_EQ(song.capo, c.capo) << c.text;
        EXPECT_EQ(song.declaredKey, c.key) << c.text;
    }
}

TEST(ChordProValues, TitleAndDirectiveLinesHoldNoChordsAndNoDirectiveWords)
{
    const std::string text = "{title: A Day in the Life}\r\n"
                             "Title : A Hard Day's Night\r\n"
                             "{key: G}\r\n"
                             "  {c: Capo: 3, A capella}  \r\n"
                             "{StrumVerse: X/X/}\n"
                             "[G]Amazing {key: D} [StrumVerse]";
    const SongAnalysis song = ScanSong(text);
    ASSERT_EQ(song.chords.size(), 2u);
    EXPECT_EQ(song.chords[0].name, "G");
    // A chord starts after its bracket, hence the 1. The D of {key: D} is a chord too, because
    // that brace does not open its line.
    EXPECT_EQ(song.chords[0].start, text.find("[G]") + 1);
    EXPECT_EQ(song.chords[1].name, "D");
    EXPECT_EQ(song.capo, "Open");
    EXPECT_TRUE(song.strumPatterns.empty());
    ASSERT_EQ(song.strumUses.size(), 1u);
    // The closing bracket in the search skips the StrumVerse of the directive line, which a colon
    // follows.
    EXPECT_EQ(song.strumUses[0].offset, text.find("StrumVerse]"));
    EXPECT_EQ(song.title, "A Hard Day's Night");
    EXPECT_EQ(song.declaredKey, "G");
}

TEST(ChordProValues, TranspositionKeepsTheOwnLinesButMovesTheKey)
{
    // Up 2, Em on the key line becomes F#m, the G and the lone A of the last line become A and B,
    // and the line feeds become CR LF.
    EXPECT_EQ(TransposeText("{title: A Day}\n{key: Em}\n{c: Bridge in C}\nTitle : A Day\n[G]A day", 2),
              "{title: A Day}\r\n{key: F#m}\r\n{c: Bridge in C}\r\nTitle : A Day\r\n[A]B day");
    EXPECT_EQ(TransposeText("x {key: G} A\n{key: C/G}", 1), "x {key: G#} Bb\r\n{key: C#/G#}");
    // A chord in braces is a chord, before and after it moves ("{G}" would be a directive's name).
    for (std::string_view text : {"{F#}\n{Am x}", "{G}\n{Bbm x}"}) {
        // F# up 1 gives {G}, which could pass for a directive without a value; both chords must
        // still be found.
        const SongAnalysis song = ScanSong(text);
        ASSERT_EQ(song.chords.size(), 2u) << text;
        EXPECT_EQ(ScanSong(TransposeText(text, 1)).chords.size(), 2u) << text;
    }
}

TEST(ChordProValues, TimeSignaturesInSixteenths)
{
    struct Case
    {
        std::string_view time;
        std::optional<int> length;
    };
    // N/D lasts N * 16 / D sixteenths, so 7/8 gives 14.
    for (const Case& c : {Case{"4/4", 16},
                          {"3/4", 12},
                          {"6/8", 12},
                          {"2/2", 16},
                          {"12/8", 24},
                          {"7/8", 14},
                          {" 5 / 4 ", 20},
                          {"1/16", 1},
                          {"3/16", 3},
                          {"3/32", std::nullopt},
                          {"5/3", std::nullopt},
                          {"0/4", std::nullopt},
                          {"1/8", 2},
                          {"4", std::nullopt},
                          {"C", std::nullopt},
                          {"4/4/4", std::nullopt},
                          {"-3/4", std::nullopt},
                          {"9999999999/4", std::nullopt}}) {
        EXPECT_EQ(ChordLengthOfTime(c.time), c.length) << c.time;
    }
}

TEST(ChordProValues, TheDeclaredKeyComesBeforeTheGuess)
{
    // The chords say G; the song says D.
    EXPECT_EQ(SongKey(ScanSong("G C G D G")), 7);
    // Keys count semitones from C, so D is 2 and G is 7. H names no key and leaves the guess
    // standing; Em gives its relative major, G, hence 7 again.
    EXPECT_EQ(SongKey(ScanSong("{key: D}\nG C G D G")), 2);
    EXPECT_EQ(SongKey(ScanSong("{key: H}\nG C G D G")), 7);
    EXPECT_EQ(SongKey(ScanSong("{key: Em}\nC")), 7);
}

} // namespace
} // namespace fw
