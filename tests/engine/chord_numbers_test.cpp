/*
 * Checks the way from chords to numbers and back: finding a song's key, naming a degree in it,
 * rewriting the chords of a text as Nashville or Roman numbers, and turning such numbers into
 * chords of a chosen key. Keys and roots are semitones above C, 0 to 11, and a minor key is held
 * as its relative major. The first tests take the steps one by one in tables; the later ones join
 * them in a round trip and check the positions reported for each rewritten chord.
 */
#include "engine/chord_numbers.h"
#include "engine/song_analysis.h"
#include "engine/transposition.h"

#include <gtest/gtest.h>
#include <string>

namespace fw {
namespace {

TEST(ChordNumbers, KeysAreNamedByTheirMajorOrTheirRelativeMinor)
{
    struct Case
    {
        std::string_view name;
        std::optional<int> key;
    };
    // A minor key counts three semitones up to its relative major: F#m is 6 + 3 = 9, and Am is 9 +
    // 3 = 12, which wraps to 0. Names are case-sensitive, and anything after the root but a single
    // m makes the name no key.
    const Case cases[] = {
        {"C", 0},
        {"G", 7},
        {"Bb", 10},
        {"F#", 6},
        {"Cb", 11},
        {"Em", 7},
        {"F#m", 9},
        {"Am", 0},
        {"H", std::nullopt},
        {"G7", std::nullopt},
        {"", std::nullopt},
        {"g", std::nullopt},
        {"Ebmaj", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyOfName(c.name), c.key) << c.name;
}

TEST(ChordNumbers, ASongsKeyLineComesBeforeItsChords)
{
    struct Case
    {
        std::string_view text;
        std::optional<int> keyLine;
        int songKey;
    };
    // A key line wins even when the chords point elsewhere: under {key: G} the chords C and F
    // still give 7. When it names no key, as with H, it counts as absent and SongKey goes by the
    // chords.
    const Case cases[] = {
        {"{title: Song}\n{key: G}\nC F C F\n", 7, 7},
        {"{key:Bb}\r\nC\r\n", 10, 10},
        {"Key: Em\nC F C\n", 7, 7},
        {"  KEY : D\n", 2, 2},
        {"{key: F#m}\n", 9, 9},
        {"Keyboard: C\nG D G\n", std::nullopt, 7}, // no key line: the chords tell
        {"{key: H}\nG D G\n", std::nullopt, 7},    // a key line that names no key
        {"The key of C\nG D G\n", std::nullopt, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyLineOf(c.text), c.keyLine) << c.text;
        EXPECT_EQ(KeyLineName(c.text).has_value(), c.keyLine.has_value()) << c.text;
        EXPECT_EQ(SongKey(c.text, ScanSong(c.text).cellCounts), c.songKey) << c.text;
    }
}

TEST(ChordNumbers, DegreesInBothStyles)
{
    struct Case
    {
        int root;
        bool minor;
        int key;
        std::string_view nashville;
        std::string_view roman;
    };
    // The degree is the root's distance above the key, modulo 12: root 5 in key 7 is 5 - 7 + 12 =
    // 10, the flat seventh. Six semitones are written as a raised fourth, not a lowered fifth.
    // Nashville marks minor with an m, Roman with small letters.
    const Case cases[] = {
        {0, false, 0, "1", "I"},     {5, false, 0, "4", "IV"},     {7, false, 0, "5", "V"},
        {9, true, 0, "6m", "vi"},    {10, false, 0, "b7", "bVII"}, {6, false, 0, "#4", "#IV"},
        {3, true, 0, "b3m", "biii"}, {6, true, 7, "7m", "vii"},    {5, false, 7, "b7", "bVII"},
        {2, true, 2, "1m", "i"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DegreeName(c.root, c.minor, c.key, NumberStyle::Nashville), c.nashville);
        EXPECT_EQ(DegreeName(c.root, c.minor, c.key, NumberStyle::Roman), c.roman);
    }
}

TEST(ChordNumbers, ChordLinesAndInlineChordsBecomeNumbers)
{
    struct Case
    {
        std::string_view text;
        int key;
        std::string_view nashville;
        std::string_view roman;
    };
    // In Roman style IV takes one of the two blanks after F, so V still stands at column 6. The
    // bass after a slash is a digit in both styles. Only the suffix m turns a numeral small: Amin7
    // keeps its min and becomes VImin7.
    const Case cases[] = {
        {"C  F  G  Am", 0, "1  4  5  6m", "I  IV V  vi"},
        {"G/B  Bb  Am7  Fmaj7", 0, "5/7  b7  6m7  4maj7", "V/7  bVII vi7 IVmaj7"},
        // Columns kept: longer numbers take the blanks after them.
        {"Em       C\nI found a love\n", 7, "6m       4\nI found a love\n", "vi       IV\nI found a love\n"},
        {"Bm   G/D  |  A7(b9)  x2", 2, "6m   4/1  |  57(b9)  x2", "vi   IV/1 |  V7(b9)  x2"},
        // Lyrics, labels and chords that are no chords to the numbers stay as they are.
        {"A man said\r\nIntro: C G\r\n", 0, "A man said\r\nIntro: C G\r\n", "A man said\r\nIntro: C G\r\n"},
        {"[C]Amazing [G7]grace, [Am7/G]how\n", 0, "[1]Amazing [57]grace, [6m7/5]how\n",
         "[I]Amazing [V7]grace, [vi7/5]how\n"},
        {"[Chorus] [C] {key: C}", 0, "[Chorus] [1] {key: C}", "[Chorus] [I] {key: C}"},
        {"Amin7 C7alt", 0, "6min7 C7alt", "VImin7 C7alt"},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteChordNumbers(c.text, c.key, NumberStyle::Nashville), c.nashville) << c.text;
        EXPECT_EQ(WriteChordNumbers(c.text, c.key, NumberStyle::Roman), c.roman) << c.text;
    }
}

TEST(ChordNumbers, NumbersBecomeChordsOfAnyKey)
{
    struct Case
    {
        std::string_view numbers;
        std::string_view key;
        std::string_view chords;
    };
    // A number's first digit is the degree and the rest its suffix: 57 in Eb is 7 + 3 = 10, Bb,
    // followed by 7. A key line in the text is rewritten to the new key's name.
    const Case cases[] = {
        {"1  4  5  6m", "G", "G  C  D  Em"},
        {"I  IV V  vi", "G", "G  C  D  Em"},
        {"5/7  b7  6m7  4maj7", "C", "G/B  Bb  Am7  Fmaj7"},
        {"V/7  bVII vi7  IVmaj7", "D", "A/C# C    Bm7  Gmaj7"},
        {"{key: C}\n[1]Amazing [57]grace\n", "Eb", "{key: Eb}\n[Eb]Amazing [Bb7]grace\n"},
        {"Key: Em\r\n6m  4\r\n", "Am", "Key: Am\r\nAm  F\r\n"},
        {"#4m7b5  2x  |  6min7", "C", "F#m7b5  2x  |  Amin7"},
        {"I found 5 dollars", "C", "I found 5 dollars"}, // lyrics
    };
    // The key is dereferenced unchecked, so every key in the table must be one that KeyOfName
    // knows.
    for (const Case& c : cases)
        EXPECT_EQ(ChordsFromNumbers(c.numbers, *KeyOfName(c.key), c.key), c.chords) << c.numbers;
}

TEST(ChordNumbers, ThereAndBackGivesTheChordsAsTheTranspositionSpellsThem)
{
    const std::string_view songs[] = {
        "{key: D}\nD       G      A7/C#   Bm\nSome words under the chords\n[D]Inline [G]chords\n",
        "Db  Gb/Bb  Ab7sus4  |  Fm7  x2\r\nla la la\r\n",
        "C\tAm\tF\tG7\n",
    };
    for (std::string_view song : songs) {
        const int key = SongKey(song, ScanSong(song).cellCounts);
        for (NumberStyle style : {NumberStyle::Nashville, NumberStyle::Roman}) {
            const std::string numbers = WriteChordNumbers(song, key, style);
            // Text handed back unchanged would hold as many chords as the song, so fewer shows
            // that some were rewritten.
            EXPECT_EQ(ScanSong(numbers).chords.size() < ScanSong(song).chords.size(), true) << numbers;
            // One name serves all three songs: only the first has a key line, and it says D
            // already.
            const std::string back = ChordsFromNumbers(numbers, key, "D");
            // Moving by 0 semitones keeps the pitches but may change the spelling, so the result
            // is compared with this and not with the song.
            const std::string respelled = TransposeKeepingColumns(song, 0, LineEndsOf(song));
            const SongAnalysis chords = ScanSong(back);
            const SongAnalysis expected = ScanSong(respelled);
            // Stops here on a mismatch, since the loop indexes both lists by the same count.
            ASSERT_EQ(chords.chords.size(), expected.chords.size()) << numbers;
            for (std::size_t i = 0; i < chords.chords.size(); ++i) {
                EXPECT_EQ(chords.chords[i].name, expected.chords[i].name) << numbers;
                EXPECT_EQ(chords.chords[i].bass, expected.chords[i].bass) << numbers;
            }
            // Nashville numbers of these songs are as long as their chords: nothing moves.
            if (style == NumberStyle::Nashville) {
                EXPECT_EQ(back, respelled) << numbers;
            }
        }
    }
}

TEST(ChordNumbers, EveryRewrittenChordIsPlaced)
{
    const std::string song = "Em       C     G/B\nI found a love\n[D]for me\n";
    std::vector<NumberedChord> placed;
    const std::string numbers = WriteChordNumbers(song, 7, NumberStyle::Roman, &placed);
    ASSERT_EQ(numbers, "vi       IV    I/3\nI found a love\n[V]for me\n");
    // Start and end in the song, then start and end in the numbers, each end one past the last
    // character. C at 9 to 10 becomes IV at 9 to 11. G/B gives two entries, one for the root and
    // one for the bass, and the offsets run on through the whole text, not line by line.
    const std::vector<NumberedChord> expected{
        {0, 2, 0, 2}, {9, 10, 9, 11}, {15, 16, 15, 16}, {17, 18, 17, 18}, {35, 36, 35, 36},
    };
    EXPECT_EQ(placed, expected);
}

} // namespace
} // namespace fw
