// The scan and the transposition on both text paths, against the plain implementation, on texts
// made to hold what the rules care about: chords with accidentals, suffixes, bass notes and
// marks, directives with and without values, line ends of every kind, control and high bytes,
// and words that run across the 64-byte blocks the engine reads.
#include "engine/song_analysis.h"
#include "engine/transposition.h"
#include "reference_engine.h"
#include "text_paths.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace fw {
namespace {

// Builds a song by joining random pieces, with a blank after about one in three. The other pieces
// run together into words the list does not hold: "Amin" and "minim" become "Aminminim", a chord
// on A whose name is shortened to "Ammim".
std::string RandomSong(std::mt19937& random)
{
    // Some pieces are near misses, such as "Bad" and "road", and "am", "c#" and "bb" are there for
    // the lower-case table. "#END#" and "PADDING" are the marks the plain implementation appends
    // to its own work text, so a song that contains them must still be read as ordinary text.
    static const char* const kPieces[] = {"C",
                                          "G",
                                          "Am",
                                          "F#m7",
                                          "Bb",
                                          "Ebmaj7",
                                          "D/F#",
                                          "C/G..",
                                          "G///",
                                          "Amin",
                                          "Cadd9",
                                          "E7sus4",
                                          "Bbsus",
                                          "C#m",
                                          "Dbm",
                                          "B#",
                                          "Cb",
                                          "N.C.",
                                          "Bad",
                                          "As",
                                          "Dad",
                                          "am",
                                          "c#",
                                          "bb",
                                          "the",
                                          "road",
                                          "A",
                                          "Tempo",
                                          ": 96",
                                          "Capo:",
                                          "3",
                                          "STRUM",
                                          "PickX",
                                          "[StrumVerse]",
                                          "StrumVerse : X/X/",
                                          "CHORDLENGTH:8",
                                          "chorus",
                                          "strings",
                                          "/",
                                          ".",
                                          "..",
                                          "-",
                                          "(",
                                          ")",
                                          ":",
                                          "#",
                                          "mmin",
                                          "minim",
                                          "sus",
                                          "Cmin",
                                          "Gm/Bb",
                                          "C/bb",
                                          "\xe9",
                                          "\x80",
                                          "\xff",
                                          "\t",
                                          "\r",
                                          "\n",
                                          "\r\n",
                                          " ",
                                          "  ",
                                          "7",
                                          "#END#",
                                          "PADDING",
                                          "\0",
                                          "E#",
                                          "Fb",
                                          "DEFG"};
    std::string text;
    // The count runs from 0 to 119, so empty songs occur too.
    const int pieces = static_cast<int>(random() % 120);
    for (int i = 0; i < pieces; ++i) {
        const char* piece = kPieces[random() % std::size(kPieces)];
        // As a C string the "\0" piece has length zero and would add nothing, so the null byte is
        // appended by count.
        text += piece[0] == '\0' ? std::string(1, '\0') : std::string(piece);
        if (random() % 3 == 0)
            text += ' ';
    }
    // A long word or run now and then, so that words cross blocks and outgrow the quick path.
    if (random() % 8 == 0)
        text.insert(random() % (text.size() + 1), std::string(random() % 140, "A/.mb#"[random() % 6]));
    return text;
}

TEST(EnginePaths, ScanAndTranspositionAgreeWithThePlainImplementation)
{
    for (TextPath path : test::AvailableTextPaths()) {
        const test::UsingTextPath using_(path);
        // Seeding inside the path loop gives each path the same songs and shifts, and the fixed
        // seed lets a failure be repeated.
        std::mt19937 random(2026);
        // The reused result starts with chords, a bass note, a duration mark and a tempo, so
        // already the first rescan has old values to clear.
        SongAnalysis reused = ScanSong("C G Am F Bb/F... Tempo: 90");
        for (int n = 0; n < 1000; ++n) {
            const std::string text = RandomSong(random);
            const SongAnalysis expected = reference::Scan(text);
            // The song is scanned into a fresh result and then into the reused one. If only the
            // second comparison fails, the fault lies in resetting old state, not in reading the
            // text.
            ASSERT_EQ(ScanSong(text), expected) << test::NameOf(path) << ": " << text;
            ScanSong(text, reused);
            ASSERT_EQ(reused, expected) << test::NameOf(path) << ", rescan: " << text;
            // The shift comes from the same generator as the songs, so adding or removing a draw
            // anywhere changes all the songs that follow.
            const int shift = static_cast<int>(random() % 12);
            ASSERT_EQ(TransposeText(text, shift),
                      reference::Transpose(text, shift, LookupTable::Normal().Cells()))
                << test::NameOf(path) << " by " << shift << ": " << text;
            ASSERT_EQ(ReplaceLowerCaseChords(text),
                      reference::Transpose(text, 0, LookupTable::LowerCase().Cells()))
                << test::NameOf(path) << ": " << text;
        }
    }
}

TEST(EnginePaths, EveryLengthAroundTheBlocksAndTheCopiedEnd)
{
    // The engine reads most of a text where it lies and copies its last few hundred bytes, so
    // lengths around those limits, with a chord at every place, are tried on both paths.
    const std::string pattern = "Am7 C/G.. D/F# Tempo: 96 x Ebm\r\nStrumA:X/ [StrumA] ";
    for (TextPath path : test::AvailableTextPaths()) {
        const test::UsingTextPath using_(path);
        // Sizes 0 to 419 pass six multiples of 64, from 64 to 384, and include the empty text.
        for (std::size_t size = 0; size < 420; ++size) {
            std::string text;
            while (text.size() < size)
                text += pattern;
            // The repeated pattern is cut wherever the size falls, so texts also end inside chords
            // and directives: 12 bytes end with "D/", 21 with "Tempo:" and 23 with "Tempo: 9".
            // Those are the places where reading past the end would change the result.
            text.resize(size);
            ASSERT_EQ(ScanSong(text), reference::Scan(text))
                << test::NameOf(path) << ", " << size << " bytes";
            ASSERT_EQ(TransposeText(text, 5), reference::Transpose(text, 5, LookupTable::Normal().Cells()))
                << test::NameOf(path) << ", " << size << " bytes";
        }
    }
}

TEST(EnginePaths, TheChosenPathCanBeChangedAndRestored)
{
    // The chosen path is shared state that outlasts this test, so it is saved here and put back at
    // the end; otherwise later tests would run on whichever path was set last.
    const TextPath before = CurrentTextPath();
    EXPECT_EQ(UseTextPath(TextPath::Portable), TextPath::Portable);
    EXPECT_EQ(CurrentTextPath(), TextPath::Portable);
    // UseTextPath returns the path it really took, which can differ from the one asked for: a
    // request for Vector falls back to Portable where the vector path is not available.
    EXPECT_EQ(UseTextPath(TextPath::Vector), VectorPathAvailable() ? TextPath::Vector : TextPath::Portable);
    UseTextPath(before);
    EXPECT_EQ(CurrentTextPath(), before);
}

} // namespace
} // namespace fw
