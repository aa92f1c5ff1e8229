/*
 * Checks the tables and small rules by which a word becomes a chord. IsWordEnd bounds the word,
 * RootPart cuts off digits and suffixes with the help of the suffix list, and RootCell finds the
 * rest in a note table. The cell number then gives pitch class, minor or major, and the shifted
 * name. Expected cells are written as numbers, so these tests depend on the table layout that the
 * first one pins down.
 */
#include "engine/vocabulary.h"
#include "reference_engine.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace fw {
namespace {

TEST(NoteTables, CellsAreLaidOutRowByRow)
{
    const std::string_view cells = LookupTable::Normal().Cells();
    // Eight rows of twelve names, each padded to four characters: 8 * 12 * 4 = 384. Character 96
    // is thus cell 24 and character 192 is cell 48, where the minor half begins.
    ASSERT_EQ(cells.size(), 384u);
    EXPECT_EQ(cells.substr(0, 48), kSharpMajorRow);
    EXPECT_EQ(cells.substr(48, 48), kSharpMajorRow);
    EXPECT_EQ(cells.substr(96, 48), kAlternateMajorRow);
    EXPECT_EQ(cells.substr(192, 48), kSharpMinorRow);
    EXPECT_EQ(cells.substr(288, 48), kAlternateMinorRow);
    EXPECT_EQ(OutputTable().substr(0, 48), kOutputMajorRow);
    // The major row stands again at cell 36. The highest major cell found in these tests, Cb at
    // 35, plus the largest shift of 11 is 46, which is still inside the major half.
    EXPECT_EQ(OutputTable().substr(144, 48), kOutputMajorRow);
    EXPECT_EQ(OutputTable().substr(192, 48), kOutputMinorRow);
    EXPECT_EQ(LookupTable::LowerCase().Cells().substr(0, 12), "c   c#  d   ");
}

TEST(WordEnds, SeparatorsControlsAndHighBytes)
{
    // The counter is an int because an unsigned char would wrap at 255 and the loop would not end.
    for (int c = 0; c < 256; ++c) {
        const bool expected =
            c <= 0x20 || c >= 0x80 || kSeparators.find(static_cast<char>(c)) != std::string_view::npos;
        EXPECT_EQ(IsWordEnd(static_cast<unsigned char>(c)), expected) << c;
    }
    // A sharp must stay inside the word, or C# would be cut to C.
    EXPECT_FALSE(IsWordEnd('#'));
    EXPECT_EQ(kSeparators.size(), 19u);
}

TEST(SuffixList, OnlyPiecesFirstFoundAtMultiplesOfThree)
{
    struct Case
    {
        std::string_view piece;
        bool expected;
    };
    // In susmajmindimaugadd "d" is first met at 9, where dim starts, so it counts; "a" is first
    // met at 4, inside maj, so it does not, although aug starts with it. "ima" runs across two
    // words and is found at 10. The empty piece is refused although a search would find it at 0.
    for (const Case& c : {Case{"sus", true},
                          {"maj", true},
                          {"min", true},
                          {"dim", true},
                          {"aug", true},
                          {"add", true},
                          {"m", true},
                          {"ad", true},
                          {"s", true},
                          {"d", true},
                          {"a", false},
                          {"usm", false},
                          {"ima", false},
                          {"m ", false},
                          {"", false},
                          {"xyz", false},
                          {"au", true},
                          {"dd", false}}) {
        EXPECT_EQ(IsSuffixStart(c.piece), c.expected) << c.piece;
    }
}

TEST(RootPart, CutsBeforeSeparatorsDigitsAndSuffixWords)
{
    struct Case
    {
        std::string_view word;
        char ending;
        std::string_view root;
    };
    // The ending character matters for a final m: "m" alone counts as a suffix start, but "m" with
    // a blank does not, so Am keeps its m. In Amaj7 the piece is "maj" and the cut falls before
    // it. Dmmaj is cut at the second m, and 7th has no root at all.
    for (const Case& c : {Case{"Am7", ' ', "Am"},
                          {"Amaj7", ' ', "A"},
                          {"Bbsus4", ' ', "Bb"},
                          {"Cadd9", ' ', "C"},
                          {"C#m", ' ', "C#m"},
                          {"Ebm", '/', "Ebm"},
                          {"Am", ' ', "Am"},
                          {"Bad", ' ', "Bad"},
                          {"Hello", ' ', "Hello"},
                          {"7th", ' ', ""},
                          {"Amin7", ' ', "A"},
                          {"Cdim", ' ', "C"},
                          {"Gaug", '\r', "G"},
                          {"Dmmaj", ' ', "Dm"},
                          {"", ' ', ""}}) {
        EXPECT_EQ(RootPart(c.word, c.ending), c.root) << c.word;
    }
}

TEST(RootCell, FirstOccurrenceInTheTable)
{
    struct Case
    {
        std::string_view root;
        std::optional<int> cell;
    };
    const LookupTable& table = LookupTable::Normal();
    // Cells count in twelves: Em is 48 + 4 = 52 and Bbm is 72 + 10 = 82. B#, Fb, E# and Cb stand
    // in the alternate row at the place of the note they sound like, so B# is 24 + 0. A root must
    // match a whole name, so Amx finds nothing.
    for (const Case& c : {Case{"E", 4},
                          {"Eb", 27},
                          {"Em", 52},
                          {"Bbm", 82},
                          {"Cb", 35},
                          {"H", std::nullopt},
                          {"Amx", std::nullopt},
                          {"", std::nullopt},
                          {"B#", 24},
                          {"E#", 29},
                          {"Fb", 28},
                          {"D", 2},
                          {"Dm", 50},
                          {"Abm", 80},
                          {"Bad", std::nullopt},
                          {"C#m", 49}}) {
        EXPECT_EQ(table.RootCell(c.root), c.cell) << c.root;
    }
}

TEST(RootCell, PitchClassesOfTheAlternateNames)
{
    const LookupTable& table = LookupTable::Normal();
    // The optional is dereferenced without a test, so these checks may use only names that are in
    // the table.
    EXPECT_EQ(PitchClassOfCell(*table.RootCell("B#")), 0);
    EXPECT_EQ(PitchClassOfCell(*table.RootCell("E#")), 5);
    EXPECT_EQ(PitchClassOfCell(*table.RootCell("Fb")), 4);
    EXPECT_EQ(PitchClassOfCell(*table.RootCell("Cb")), 11);
    EXPECT_TRUE(IsMinorCell(*table.RootCell("Ebm")));
    // Amaj starts with "Am", but its root part is A, so it must land in the major half.
    EXPECT_FALSE(IsMinorCell(*table.RootCell(RootPart("Amaj", ' '))));
}

TEST(RootCell, LowerCaseChordsOnlyThroughTheLowerCaseTable)
{
    for (std::string_view root : {"am", "c#", "db"}) {
        EXPECT_FALSE(LookupTable::Normal().RootCell(root)) << root;
        EXPECT_TRUE(LookupTable::LowerCase().RootCell(root)) << root;
    }
    // The same cell as Am in the normal table, so pitch and minor follow from the number whichever
    // table found it.
    EXPECT_EQ(LookupTable::LowerCase().RootCell("am"), 57);
    EXPECT_FALSE(LookupTable::LowerCase().RootCell("Am"));
}

// The direct index must answer exactly as a substring search of the 384 characters would, for
// every key: all short keys over the bytes that matter, and random bytes.
TEST(RootCell, DirectIndexEqualsSubstringSearch)
{
    // Root parts never hold blanks, separators or control bytes: the bytes that may occur.
    const std::string alphabet = "ABCDEFGHabcdefgm#1!~\x7f";
    for (const LookupTable* table : {&LookupTable::Normal(), &LookupTable::LowerCase()}) {
        // A failed ASSERT leaves only this lambda, so the loops go on and report other wrong keys
        // too.
        auto check = [&](const std::string& key) {
            ASSERT_EQ(table->RootCell(key), reference::CellOf(key, table->Cells())) << '[' << key << ']';
        };
        for (char a : alphabet) {
            check(std::string(1, a));
            for (char b : alphabet) {
                check(std::string{a, b});
                for (char c : alphabet)
                    check(std::string{a, b, c});
            }
        }
        // Seeded anew for each table, so both are asked for the same random keys.
        std::mt19937 random(7);
        for (int i = 0; i < 20000; ++i) {
            std::string key(1 + random() % 3, ' ');
            for (char& c : key)
                c = static_cast<char>(random() % 256);
            // Names in the table are padded with blanks, so a substring search could match a key
            // with a blank across the padding. Such keys are skipped because root parts do not
            // hold blanks.
            if (key.find(' ') == std::string::npos)
                check(key);
        }
    }
}

TEST(ShiftedName, StaysInItsHalfAndRespells)
{
    struct Case
    {
        std::string_view root;
        int shift;
        std::string_view name;
    };
    const LookupTable& table = LookupTable::Normal();
    // The pitch class plus the shift wraps at twelve: B by 11 is 22, which is 10 or Bb, and G# by
    // 4 is 12, which is C. A minor root stays minor, and a shift of 0 gives the standard spelling.
    for (const Case& c : {Case{"B", 11, "Bb"},
                          {"Cbm", 11, "Bbm"},
                          {"Db", 0, "C#"},
                          {"A#", 0, "Bb"},
                          {"Fb", 0, "E"},
                          {"B#m", 0, "Cm"},
                          {"G", 2, "A"},
                          {"Em", 2, "F#m"},
                          {"Am", 1, "Bbm"},
                          {"G#", 4, "C"}}) {
        EXPECT_EQ(ShiftedName(*table.RootCell(c.root), c.shift), c.name) << c.root << " + " << c.shift;
    }
}

TEST(NormalizeShift, ReducesAnyIntegerToATwelfth)
{
    EXPECT_EQ(NormalizeShift(-1), 11);
    EXPECT_EQ(NormalizeShift(13), 1);
    EXPECT_EQ(NormalizeShift(12), 0);
    EXPECT_EQ(NormalizeShift(-24), 0);
    // The lowest 64-bit value is written as a difference because its magnitude does not fit. Its
    // remainder by 12 is -8 in C++, and adding 12 gives 4; negating it first would overflow.
    EXPECT_EQ(NormalizeShift(-9223372036854775807LL - 1), 4);
}

TEST(NameParts, RootWithAccidentalsAndTheRest)
{
    struct Case
    {
        std::string_view name, root, suffix;
    };
    // Accidentals belong to the root however many follow, so Bbb stays whole. A name with nothing
    // after the root gets the suffix "maj" rather than an empty one.
    for (const Case& c : {Case{"C#m7", "C#", "m7"},
                          {"Bb", "Bb", "maj"},
                          {"Eb7sus4", "Eb", "7sus4"},
                          {"Am", "A", "m"},
                          {"F", "F", "maj"},
                          {"Bbb", "Bbb", "maj"}}) {
        const NameParts parts = SplitChordName(c.name);
        EXPECT_EQ(parts.root, c.root) << c.name;
        EXPECT_EQ(parts.suffix, c.suffix) << c.name;
    }
}

} // namespace
} // namespace fw
