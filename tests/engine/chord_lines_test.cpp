#include "engine/chord_lines.h"
#include "reference_engine.h"

#include <gtest/gtest.h>
#include <string>

namespace fw {
namespace {

TEST(ChordLines, HoldChordsAndTheirMarksOnly)
{
    struct Case
    {
        std::string_view line;
        bool chordLine;
    };
    const Case cases[] = {
        {"C       G        Am      F", true},
        {"  Am7 Dsus4 Cmaj7 G/B", true},
        {"C/G.. Bb/F (D) F#m7b5 G(add9) A7(#9#5) E7sus4", true},
        {"|: C  G :|  Am  F  | x2", true},
        {"| C . . . | G / / / | % | %% |", true},
        {"Em - D - C (X3)", true},
        {"G\tC\tD", true},
        {"C   2x", true},
        {"Dm 7 b9", true}, // suffixes standing alone
        {"A", true},
        {"", false},
        {"   ", false},
        {"| - / %", false}, // marks without a chord
        {"A man said", false},
        {"When I find myself in times of trouble", false},
        {"Intro: G C D", false},
        {"G  N.C.  D", false},
        {"[C]Amazing [G]grace", false},
        {"[C] [G]", false},
        {"{key: G}", false},
        {"C  G  x", false},
        {"Caf\xc3\xa9 C", false},
        {"C\rG", false},
        {"Tempo : 96 bpm", false},
        {"StrumVerse : X/X/", false},
        {"Bbma7 C", false}, // ma is no suffix word, so Bbma7 is no chord
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsChordLine(c.line), c.chordLine) << c.line;
        EXPECT_EQ(reference::IsChordLine(c.line, LookupTable::Normal().Cells()), c.chordLine) << c.line;
    }
    EXPECT_FALSE(IsChordLine("am f c g"));
    EXPECT_TRUE(IsChordLine("am f c g", LookupTable::LowerCase()));
}

TEST(ChordLines, SuffixesAreDigitsAccidentalsAndTheSuffixWords)
{
    struct Case
    {
        std::string_view text;
        std::size_t length;
    };
    const Case cases[] = {
        {"m7b5", 4},  {"maj9#11", 7}, {"7sus4", 5}, {"add9", 4}, {"7M", 2}, {"+", 1},
        {"mmaj7", 5}, {"mi", 1},      {"ma7", 1},   {"x2", 0},   {"", 0},   {"dimmer", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChordSuffixLength(c.text), c.length) << c.text;
        EXPECT_EQ(reference::IsChordSuffix(c.text), c.length == c.text.size()) << c.text;
    }
}

TEST(ChordLines, KeepColumnsPutsEveryTokenBackWhereItStoodWhereItCan)
{
    struct Case
    {
        std::string_view before;
        std::string_view after;
        std::string_view laidOut;
    };
    const Case cases[] = {
        // Longer names take the blanks after them.
        {"C       G        Am      F", "C#       G#        Bbm      F#", "C#      G#       Bbm     F#"},
        // Shorter names leave their blanks in place.
        {"Bb  Eb  F", "C  F  G", "C   F   G"},
        // When the blanks run out the next token moves right to one blank, and those after it
        // take their columns again.
        {"E F      G", "F# G      A", "F# G     A"},
        {"E F G A", "F# G A B", "F# G A B"},
        {"B E  A", "C# F# B", "C# F# B"},
        // The spaces at the start and the end stay as they were; so does a token of the same length.
        {"   A  B   ", "   Bb  C   ", "   Bb C   "},
        {"Am", "Bbm", "Bbm"},
        // Tabs stay where they were, and need no blank beside them.
        {"E\tB  E", "F\tC  F", "F\tC  F"},
        {"B\tE", "C#\tF#", "C#\tF#"},
        {"  B\t E  A", "  C#\t F#  B", "  C#\t F# B"},
        // Not the same items: `after` as it is.
        {"C G", "C  G A", "C  G A"},
        {"C\tG", "C G", "C G"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string out = "kept ";
        KeepColumns(c.before, c.after, out);
        EXPECT_EQ(out, "kept " + std::string(c.laidOut)) << c.before;
        EXPECT_EQ(reference::KeepColumns(c.before, c.after), c.laidOut) << c.before;
    }
}

} // namespace
} // namespace fw
