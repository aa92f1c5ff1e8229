/*
 * Pins down how chord names in a song text are rewritten, first against literal expected strings,
 * then against a plain second implementation run over the same input. Plain shifts, kept columns,
 * both line end styles and the lower case table each have their own cases. The literal strings fix
 * the exact bytes, line ends included, so for those texts a change shows even if both
 * implementations change alike. The song scan serves one test, to tell whether a chord has moved.
 */
#include "engine/song_analysis.h"
#include "engine/transposition.h"
#include "reference_engine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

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
    // A shift of 0 is no plain copy: Db, Gb and Abm come out as C#, F# and G#m, the output table's
    // spelling. A lone A moves even in a sentence while Bad stays whole, and a non-ASCII byte next
    // to a root does not hold it back: A\xe9 becomes B\xe9.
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
    // Shift 12 is compared with the output for 0, not with the text itself, because a shift of 0
    // may still respell names.
    const std::string text = "G D Em C G/B";
    EXPECT_EQ(TransposeText(text, -1), TransposeText(text, 11));
    EXPECT_EQ(TransposeText(text, 13), TransposeText(text, 1));
    EXPECT_EQ(TransposeText(text, 12), TransposeText(text, 0));
    EXPECT_EQ(TransposeText(text, -1), "F# C# Ebm B F#/Bb");
}

TEST(Transposition, LineEndsComeOutAsCrLf)
{
    // A lone line feed gains a carriage return, a pair stays a pair, and a lone carriage return is
    // copied as it is. So in C\r\r\nD the first \r stays and the \r\n after it counts as one line
    // end.
    const Case cases[] = {
        {"G7\r\n", 2, "A7\r\n"}, {"G\nC\n", 2, "A\r\nD\r\n"}, {"\n\n", 0, "\r\n\r\n"},
        {"C\rD", 2, "D\rE"},     {"C\r\r\nD", 2, "D\r\r\nE"}, {"\nC", 0, "\r\nC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransposeText(c.text, c.shift), c.expected) << c.text;
}

TEST(Transposition, LowerCaseChordsBecomeStandardNames)
{
    // Names that are already capitalised keep their spelling: db/ab becomes C#/G#, but the Db in
    // Am Db G stays. A text without chords still has its line ends rewritten.
    EXPECT_EQ(ReplaceLowerCaseChords("am f c g"), "Am F C G");
    EXPECT_EQ(ReplaceLowerCaseChords("a man"), "A man");
    EXPECT_EQ(ReplaceLowerCaseChords("bb c#m7 db/ab"), "Bb C#m7 C#/G#");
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
        for (int shift = 0; shift < 12; ++shift) {
            EXPECT_EQ(TransposeText(text, shift),
                      reference::Transpose(text, shift, LookupTable::Normal().Cells()))
                << text << " by " << shift;
        }
        // Replacing lower case names is checked as a transposition by 0 through the other table,
        // so the table alone makes the difference.
        EXPECT_EQ(ReplaceLowerCaseChords(text),
                  reference::Transpose(text, 0, LookupTable::LowerCase().Cells()))
            << text;
    }
}

TEST(Transposition, KeepingColumnsKeepsChordLinesAboveTheirWords)
{
    // In the first case C grows to C# and the seven blanks after it shrink to six, which leaves G#
    // at column 8 where G was. In B E A by 2 there is a single blank to give and one must remain,
    // so F# starts at 3 instead of 2 and B at 6 instead of 4.
    const Case cases[] = {
        // Longer names take the blanks after them; lyrics move as before.
        {"C       G        Am      F\r\nWhen I find myself in times of trouble\r\n", 1,
         "C#      G#       Bbm     F#\r\nWhen I find myself in times of trouble\r\n"},
        // Shorter names leave their blanks in place.
        {"Bb   Eb7  F/A\n", 2, "C    F7   G/B\r\n"},
        // When the blanks run out the next chord moves to one blank, and those after it come back.
        {"E F      G   B  E", 1, "F F#     G#  C  F"},
        {"B E A", 2, "C# F# B"},
        // Bars and repeat marks stay where they were.
        {"|: E   B  :| x2", 2, "|: F#  C# :| x2"},
        // Lyric lines and inline chords keep the old rule: the rest of the line moves.
        {"A man said E", 1, "Bb man said F"},
        {"[E]Amazing [B]grace", 1, "[F]Amazing [C]grace"},
        {"Intro: E  B", 1, "Intro: F  C"},
        // Every chord line is laid out on its own, tabs kept.
        {"E\tB\r\nB  E\r\n", 2, "F#\tC#\r\nC# F#\r\n"},
        {"", 3, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransposeKeepingColumns(c.text, c.shift), c.expected) << c.text << " by " << c.shift;
        // The two flags are keep columns and line ends as written, in that order. The reference is
        // held to the same literal, so the cases check it as well.
        EXPECT_EQ(
            reference::Transpose(c.text, NormalizeShift(c.shift), LookupTable::Normal().Cells(), true, false),
            c.expected)
            << c.text;
    }
}

// Chord lines in the output names, so that no respelling comes between: there and back gives each
// of them back unless one of its chords had to move.
TEST(Transposition, KeepingColumnsThereAndBackGivesBackEveryLineWhoseChordsStayed)
{
    const std::string_view lines[] = {
        "C       G        Am      F", "  Am7  Dm7   G7    Cmaj7  ", "Bb  Eb  F  Bb", "E B C#m A",
        "|: G  D/F#  Em  C  :| x2",   "F#m7b5  B7  Em\tA7(b9)  D",  "G C D",
    };
    // Counts the round trips really compared. Seven lines by eleven shifts give 77 tries, and the
    // check after the loops stops the test from passing by skipping nearly all of them.
    int comeBack = 0;
    for (std::string_view line : lines) {
        for (int n = 1; n < 12; ++n) {
            const std::string there = TransposeKeepingColumns(line, n);
            const SongAnalysis before = ScanSong(line);
            const SongAnalysis moved = ScanSong(there);
            // Must hold before the loop below, which uses one index for both chord lists.
            ASSERT_EQ(moved.chords.size(), before.chords.size()) << line;
            bool stayed = true;
            for (std::size_t i = 0; i < before.chords.size(); ++i)
                stayed = stayed && moved.chords[i].start == before.chords[i].start;
            // A chord that was pushed along has changed the blanks for good, so the way back
            // cannot restore the line. G C D by 1 is such a case: G# leaves C# at 3 instead of 2.
            if (!stayed)
                continue;
            EXPECT_EQ(TransposeKeepingColumns(there, -n), line) << line << " by " << n;
            ++comeBack;
        }
    }
    EXPECT_GT(comeBack, 40);
}

TEST(Transposition, LineEndsAsWrittenStayAsTheyAre)
{
    struct LineEndCase
    {
        std::string_view text;
        LineEnds style;
        std::string_view expected;
    };
    const LineEndCase cases[] = {
        {"G\nC\n", LineEnds::AsWritten, "A\nD\n"},       {"G\nC\n", LineEnds::CrLf, "A\r\nD\r\n"},
        {"G\r\nC\nD", LineEnds::AsWritten, "A\r\nD\nE"}, {"G\r\nC\nD", LineEnds::CrLf, "A\r\nD\r\nE"},
        {"C\rD\n", LineEnds::AsWritten, "D\rE\n"},       {"\n\n", LineEnds::AsWritten, "\n\n"},
    };
    for (const LineEndCase& c : cases) {
        // Every line here holds one chord whose name keeps its length, so both column rules must
        // give the same text and the line end style alone decides the result.
        for (bool keepColumns : {false, true}) {
            EXPECT_EQ(TransposeText(c.text, 2, TransposeOptions{keepColumns, c.style}), c.expected) << c.text;
            EXPECT_EQ(reference::Transpose(c.text, 2, LookupTable::Normal().Cells(), keepColumns,
                                           c.style == LineEnds::AsWritten),
                      c.expected)
                << c.text;
        }
    }
    EXPECT_EQ(ReplaceLowerCaseChords("am\nf\n", LineEnds::AsWritten), "Am\nF\n");
    // Default options must mean the same as leaving them out, which gives CRLF line ends.
    EXPECT_EQ(TransposeText("G\nC\n", 2, TransposeOptions{}), TransposeText("G\nC\n", 2));
}

TEST(Transposition, ASongKeepsItsLineEndsWhenTheyAreAllLineFeeds)
{
    // A text counts as written with line feeds when it has at least one and no carriage return
    // anywhere. A single \r, or no line end at all, gives CrLf.
    EXPECT_EQ(LineEndsOf("G\nC\nD"), LineEnds::AsWritten);
    EXPECT_EQ(LineEndsOf("G\r\nC\r\n"), LineEnds::CrLf);
    EXPECT_EQ(LineEndsOf("G\r\nC\n"), LineEnds::CrLf); // mixed
    EXPECT_EQ(LineEndsOf("G\rC\n"), LineEnds::CrLf);
    EXPECT_EQ(LineEndsOf("G C D"), LineEnds::CrLf);
    EXPECT_EQ(LineEndsOf(""), LineEnds::CrLf);
}

TEST(Transposition, KeepingColumnsAgreesWithThePlainImplementation)
{
    const std::string_view texts[] = {
        "",
        "E",
        "E B\r\nla E la\r\n\r\nB E",
        "  B\t E  A  \nF#m  |  B7 :|\r\n",
        "E\rB F\n",
        "C/G.. Am/C# Bbm7b5/Ab\nE7sus4 (B) |B|\n",
        "x2 E x3 B (X4) 2x E % %%\n",
        "Tempo: 96\nStrumA : X/X/\r\n[StrumA] Dm\r\rF",
        "GGG A#m7 Cb E# B#m Fbm Gbm Dbm",
        "(C) [G] {Am} <F> |E| _D_ *B* 'A' \"C\"",
    };
    // Lines with more tokens and roots than a line's record holds, longer than the vector
    // classifier takes, and at the very end of the text.
    std::string many;
    for (int i = 0; i < 80; ++i)
        many += i % 3 == 0 ? "E  " : "B/E ";
    const std::string longLines = many + "\n" + many + "x\n" + std::string(200, ' ') + "E  B\n";
    // Holds views, not copies: longLines and tabs must outlive this list and stay unchanged once
    // they are added.
    std::vector<std::string_view> all(std::begin(texts), std::end(texts));
    all.push_back(longLines);
    for (std::string_view ending : {"E B", "E\tB  ", "x E B"})
        all.push_back(ending);
    // A line of tabs and chords with more items than a line's record holds, short enough for the
    // vector classifier.
    std::string tabs;
    for (int i = 0; i < 40; ++i)
        tabs += i % 2 == 0 ? "\t" : "\tE";
    // The last change to tabs has to come before its view is taken, as growing the string could
    // move its bytes.
    tabs += "\n";
    all.push_back(tabs);
    // Tuning values are kept, and what follows them on their line is no chord line.
    for (std::string_view tuning :
         {"Tuning : D A D G A D  E  B\nE  B\n", "Tuning: DADGAD\r\nE B\r\nTUNING: Drop D E B"})
        all.push_back(tuning);
    for (std::string_view text : all) {
        for (int shift = 0; shift < 12; ++shift) {
            for (bool asWritten : {false, true}) {
                const TransposeOptions options{true, asWritten ? LineEnds::AsWritten : LineEnds::CrLf};
                EXPECT_EQ(TransposeText(text, shift, options),
                          reference::Transpose(text, shift, LookupTable::Normal().Cells(), true, asWritten))
                    << text << " by " << shift;
            }
        }
    }
}

} // namespace
} // namespace fw
