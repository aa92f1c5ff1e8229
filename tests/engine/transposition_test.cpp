/*
 * Checks that TransposeText moves chord roots and basses by a number of semitones while other text
 * stays, apart from line feeds, which come out as CR LF. ReplaceLowerCaseChords is tested as the
 * same rewrite with a shift of 0 and the lower-case table. Hand-written cases come first, then a
 * comparison with reference::Transpose.
 */
#include "engine/transposition.h"
#include "reference_engine.h"

#include <gtest/gtest.h>
#include <string>

namespace fw {
namespace {

struct Case
{
    std::string_view text;
    long long shift;
    std::string_view expected;
};

TEST(Transposition, RewritesRootsAndNothingElse)
{
    // A shift of 0 still respells: Db becomes C#. Suffixes stay as typed, so Amin7 by 3 is Cmin7
    // and not Cm7. Roots wrap at twelve: C#m by 11 is 1 + 11 = 12, hence Cm. A lone "A" counts as
    // a chord even in a sentence.
    const Case cases[] = {
        {"G D Em C", 2, "A E F#m D"},
        {"Bb/F", 2, "C/G"},
        {"Am7 Dsus4 Cmaj7 G/B", 1, "Bbm7 Ebsus4 C#maj7 G#/C"},
        {"Db Gb Abm", 0, "C# F# G#m"},
        {"Fb", 0, "E"},
        {"A man said", 2, "B man said"},
        {"Bad news", 2, "Bad news"},
        {"C\tG\t\xe9t\xe9 A\xe9", 2, "D\tA\t\xe9t\xe9 B\xe9"},
        {"", 5, ""},
        {"Amin7 Cadd9 E7sus4 C/G..", 3, "Cmin7 Ebadd9 G7sus4 Eb/Bb.."},
        {"N.C. H X7 7th", 1, "N.C#. H X7 7th"},
        {"StrumVerse : X/X/ Capo: C", 2, "StrumVerse : X/X/ Capo: D"},
        {"PADDING C", 2, "PADDING D"},
        {"C#m", 11, "Cm"},
        {"B", 1, "C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransposeText(c.text, c.shift), c.expected) << c.text << " by " << c.shift;
}

TEST(Transposition, ShiftsOutsideATwelfthAreReduced)
{
    const std::string text = "G D Em C G/B";
    EXPECT_EQ(TransposeText(text, -1), TransposeText(text, 11));
    EXPECT_EQ(TransposeText(text, 13), TransposeText(text, 1));
    EXPECT_EQ(TransposeText(text, 12), TransposeText(text, 0));
    EXPECT_EQ(TransposeText(text, -1), "F# C# Ebm B F#/Bb");
}

TEST(Transposition, LineEndsComeOutAsCrLf)
{
    // A lone line feed gains a carriage return, an existing CR LF is not doubled, and a carriage
    // return with no line feed after it is kept.
    const Case cases[] = {
        {"G7\r\n", 2, "A7\r\n"}, {"G\nC\n", 2, "A\r\nD\r\n"}, {"\n\n", 0, "\r\n\r\n"},
        {"C\rD", 2, "D\rE"},     {"C\r\r\nD", 2, "D\r\r\nE"}, {"\nC", 0, "\r\nC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransposeText(c.text, c.shift), c.expected) << c.text;
}

TEST(Transposition, LowerCaseChordsBecomeStandardNames)
{
    EXPECT_EQ(ReplaceLowerCaseChords("am f c g"), "Am F C G");
    EXPECT_EQ(ReplaceLowerCaseChords("a man"), "A man");
    EXPECT_EQ(ReplaceLowerCaseChords("bb c#m7 db/ab"), "Bb C#m7 C#/G#");
    // Upper-case chords are not in the lower-case table, so Db is not even respelled here, while
    // db becomes C#.
    EXPECT_EQ(ReplaceLowerCaseChords("Am Db G"), "Am Db G");
    EXPECT_EQ(ReplaceLowerCaseChords("bad dad\n"), "bad dad\r\n");
}

TEST(Transposition, AgreesWithThePlainImplementation)
{
    const std::string_view texts[] = {
        "",
        "C",
        "C/G.. Am/C# Bbm7b5/Ab",
        "Tempo: 96\nStrumA : X/X/\r\n[StrumA] Dm\r\rF",
        "a b c d e f g am bm cbm e#m b#",
        "GGG A#m7 Cb E# B#m Fbm Gbm Dbm",
        "(C) [G] {Am} <F> |E| _D_ *B* 'A' \"C\"",
    };
    for (std::string_view text : texts) {
        // Twelve shifts are enough, since larger and negative ones reduce to these.
        for (int shift = 0; shift < 12; ++shift) {
            EXPECT_EQ(TransposeText(text, shift),
                      reference::Transpose(text, shift, LookupTable::Normal().Cells()))
                << text << " by " << shift;
        }
        EXPECT_EQ(ReplaceLowerCaseChords(text),
                  reference::Transpose(text, 0, LookupTable::LowerCase().Cells()))
            << text;
    }
}

} // namespace
} // namespace fw
