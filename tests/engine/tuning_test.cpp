/*
 * Checks tunings from the reading of a name or a list of notes up to their place in a song.
 * Parsing turns text into pitch classes and open pitches; the value length decides how much of a
 * line belongs to the tuning; the song scan and the transposition rely on that extent to keep
 * those notes from being taken for chords. Scan and transposition results are also compared with
 * the plain reference implementation. The last test closes the circle by scanning the lines that
 * the program writes itself.
 */
#include "engine/directives.h"
#include "engine/song_analysis.h"
#include "engine/transposition.h"
#include "engine/tuning.h"
#include "reference_engine.h"

#include <array>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace fw {
namespace {

using Strings = std::array<int, kTuningStringCount>;

TEST(Tuning, BuiltInTuningsAndTheirOpenPitches)
{
    // Strings run from the lowest to the highest. Pitches count semitones with C as 0, so low E is
    // 4 and the high E two octaves above it 28; each open pitch reduced by twelves gives the pitch
    // class beside it.
    struct Case
    {
        std::string_view name;
        Strings pitchClasses;
        Strings openPitches;
    };
    const Case cases[] = {
        {"Standard", {4, 9, 2, 7, 11, 4}, {4, 9, 14, 19, 23, 28}},
        {"Drop D", {2, 9, 2, 7, 11, 4}, {2, 9, 14, 19, 23, 28}},
        {"Half step down", {3, 8, 1, 6, 10, 3}, {3, 8, 13, 18, 22, 27}},
        {"Whole step down", {2, 7, 0, 5, 9, 2}, {2, 7, 12, 17, 21, 26}},
        {"DADGAD", {2, 9, 2, 7, 9, 2}, {2, 9, 14, 19, 21, 26}},
        {"Open G", {2, 7, 2, 7, 11, 2}, {2, 7, 14, 19, 23, 26}},
        {"Open D", {2, 9, 2, 6, 9, 2}, {2, 9, 14, 18, 21, 26}},
        {"Open E", {4, 11, 4, 8, 11, 4}, {4, 11, 16, 20, 23, 28}},
        {"Open C", {0, 7, 0, 7, 0, 4}, {0, 7, 12, 19, 24, 28}},
    };
    // The cases stand in the order of the built-in list and are matched by index, so a tuning
    // added to the list needs its row at the same place. Stopping here keeps the loop from reading
    // past the shorter one.
    ASSERT_EQ(BuiltInTunings().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(BuiltInTunings()[i].name, c.name);
        const auto tuning = ParseTuning(c.name);
        ASSERT_TRUE(tuning) << c.name;
        EXPECT_EQ(tuning->name, c.name);
        EXPECT_EQ(tuning->pitchClasses, c.pitchClasses) << c.name;
        EXPECT_EQ(tuning->openPitches, c.openPitches) << c.name;
        // The notes the list shows for it are the same tuning.
        EXPECT_EQ(ParseTuning(BuiltInTunings()[i].notes)->openPitches, c.openPitches) << c.name;
    }
    EXPECT_EQ(StandardTuning().openPitches, (Strings{4, 9, 14, 19, 23, 28}));
}

// The lowest string nearest to low E, a tie going down; each further string the next pitch of its
// note above the string before it.
TEST(Tuning, OpenPitchesFollowTheirNotesUpTheNeck)
{
    struct Case
    {
        Strings pitchClasses;
        Strings openPitches;
    };
    // The lowest string always lands between -2 and 9, the twelve pitches around E at 4. After
    // that a repeated note climbs a whole octave, never zero: six times 6 gives 6, 18, 30 and so
    // on. From 5 the next 4 is 16, eleven semitones up.
    const Case cases[] = {
        // B flat lies six semitones from E either way: down. B is nearer below.
        {{10, 3, 8, 1, 5, 10}, {-2, 3, 8, 13, 17, 22}},
        {{11, 4, 9, 2, 6, 11}, {-1, 4, 9, 14, 18, 23}},
        // A is nearer above E than below it.
        {{9, 4, 9, 2, 6, 11}, {9, 16, 21, 26, 30, 35}},
        {{6, 6, 6, 6, 6, 6}, {6, 18, 30, 42, 54, 66}},
        {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
        {{5, 4, 3, 2, 1, 0}, {5, 16, 27, 38, 49, 60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenPitches(c.pitchClasses), c.openPitches);
}

TEST(Tuning, NamesAndNotesAreReadInEveryUsualSpelling)
{
    struct Case
    {
        std::string_view text;
        std::string_view name; // empty: refused
    };
    // Listed names match whatever their case, blanks, hyphens or underscores. Notes match by
    // pitch, so D# G# C# F# A# D# is Half step down too, and a tuning outside the list is named by
    // its notes, capitalised with single blanks. Notes run together need capitals: DADF#AD is read
    // and dadf#ad refused, while dadgad passes as a name. Five or seven notes, or a chord such as
    // Dm among them, are refused.
    const Case cases[] = {
        {"DropD", "Drop D"},
        {"drop d", "Drop D"},
        {"OpenG", "Open G"},
        {"HalfStepDown", "Half step down"},
        {"half-step-down", "Half step down"},
        {"whole_step_down", "Whole step down"},
        {"  dadgad ", "DADGAD"},
        {"STANDARD", "Standard"},
        // The notes of a tuning of the list, in any spelling, are that tuning.
        {"D A D F# A D", "Open D"},
        {"d  a\td f# a d", "Open D"},
        {"D# G# C# F# A# D#", "Half step down"},
        {"EbAbDbGbBbEb", "Half step down"},
        {"EADGBE", "Standard"},
        {"DADF#AD", "Open D"},
        {"C G C F A D", "C G C F A D"},
        {"c g c f a d", "C G C F A D"},
        {"B E A D F# B", "B E A D F# B"},
        {"BbEbAbDbFBb", "Bb Eb Ab Db F Bb"},
        {"", ""},
        {"D A D G A", ""},
        {"D A D G A D E", ""},
        {"D A D G A H", ""},
        {"D A D G# A Dm", ""},
        {"Db# A D G A D", ""},
        {"dadf#ad", ""},
        {"Drop", ""},
        {"4/4", ""},
        {"Open", ""},
    };
    for (const Case& c : cases) {
        const auto tuning = ParseTuning(c.text);
        if (c.name.empty()) {
            EXPECT_FALSE(tuning) << c.text;
            continue;
        }
        ASSERT_TRUE(tuning) << c.text;
        EXPECT_EQ(tuning->name, c.name) << c.text;
    }
    // Typed as its notes, a tuning has the same strings as by its name.
    EXPECT_EQ(ParseTuning("E A D G B E")->openPitches, StandardTuning().openPitches);
    EXPECT_EQ(ParseTuning("d a d g a d")->pitchClasses, ParseTuning("DADGAD")->pitchClasses);
}

TEST(Tuning, NotePitchClasses)
{
    struct Case
    {
        std::string_view name;
        int pitchClass; // -1: no note
    };
    // The first entry spells out its type so that the list's element type can be deduced; the bare
    // braces after it rely on that. Accidentals wrap around the octave: Cb is 11 and B# is 0.
    for (const Case& c : {Case{"C", 0},
                          {"c", 0},
                          {"Cb", 11},
                          {"B#", 0},
                          {"F#", 6},
                          {"Gb", 6},
                          {"a", 9},
                          {"bb", 10},
                          {"E", 4},
                          {"H", -1},
                          {"", -1},
                          {"C##", -1},
                          {"Cm", -1},
                          {"#", -1}}) {
        const auto pitchClass = NotePitchClass(c.name);
        // A refused name becomes -1, which no pitch class from 0 to 11 can equal.
        EXPECT_EQ(pitchClass.value_or(-1), c.pitchClass) << c.name;
    }
}

TEST(Tuning, TheValueOfATuningLineGoesToTheEndOfTheTuning)
{
    struct Case
    {
        std::string_view rest;
        std::string_view value;
    };
    // A listed name or six notes is taken whole, else just the first word: D A D G A has five
    // notes and yields D, and Open Gm yields Open because the name must end where the word does. A
    // leading blank gives length 0, so the caller has to skip blanks first.
    for (const Case& c : {Case{"DADGAD", "DADGAD"},
                          {"DADGAD Capo: 2", "DADGAD"},
                          {"D A D F# A D\r\nG", "D A D F# A D"},
                          {"Eb Ab Db Gb Bb Eb (half step down)", "Eb Ab Db Gb Bb Eb"},
                          {"D\tA D  G A D", "D\tA D  G A D"},
                          {"D A D G A", "D"},
                          {"D A D G A Dm", "D"},
                          {"Drop D", "Drop D"},
                          {"Drop D tuning", "Drop D"},
                          {"Half step down, capo 1", "Half step down"},
                          {"D A D G A D, capo 2", "D A D G A D"},
                          {"D,A,D,G,A,D", "D,A,D,G,A,D"},
                          {"Drop-D", "Drop-D"},
                          {"Whole step down", "Whole step down"},
                          {"Open G\r\n", "Open G"},
                          {"Open Gm", "Open"},
                          {"4/4", "4/4"},
                          {"", ""},
                          {" DADGAD", ""},
                          {"E A D G B E\xe2", "E A D G B E"}}) {
        EXPECT_EQ(c.rest.substr(0, TuningValueLength(c.rest)), c.value) << c.rest;
    }
}

TEST(Tuning, TheSongScanReadsTuningLinesLikeCapo)
{
    struct Case
    {
        std::string_view text;
        std::string_view tuning;
        std::vector<std::string> chords;
    };
    // With several labels the last value wins. Tuning: Eb shows that even a value that reads as a
    // chord is left out of the chords, while the G after Open D and its comma is picked up again.
    const Case cases[] = {
        {"Tuning : DADGAD\r\nD G A", "DADGAD", {"D", "G", "A"}},
        // The notes of the tuning are no chords; what follows them on the line is read again.
        {"Tuning: D A D F# A D\r\nD G", "D A D F# A D", {"D", "G"}},
        {"Tuning: D A D G A D   Capo: 2", "D A D G A D", {}},
        {"TUNING:Drop D\nD", "Drop D", {"D"}},
        {"tuning : Half step down\r\nEb", "Half step down", {"Eb"}},
        // Without a colon the word is a lyric; an unknown value is kept as it stands.
        {"tuning the guitar to D", "", {"D"}},
        {"Tuning: 4/4", "4/4", {}},
        {"Tuning: Eb", "Eb", {}},
        {"Tuning: DADGAD Tuning: Open G", "Open G", {}},
        {"Tuning:", "", {}},
        {"Tunings: Open D, G", "Open D", {"G"}},
    };
    for (const Case& c : cases) {
        const SongAnalysis song = ScanSong(c.text);
        EXPECT_EQ(song.tuning, c.tuning) << c.text;
        std::vector<std::string> chords;
        for (const ChordRecord& chord : song.chords)
            chords.emplace_back(chord.name.View());
        EXPECT_EQ(chords, c.chords) << c.text;
        // Compares the entire analysis, so fields that the cases do not list are checked too.
        EXPECT_EQ(song, reference::Scan(c.text)) << c.text;
    }
    const std::string capo = "G\r\nCapo : 3 D";
    // Spans are offsets with the end excluded, and cover the value without the D that follows.
    EXPECT_EQ(ScanSong(capo).capoValue, (TextSpan{capo.find('3'), capo.find('3') + 1}));
    EXPECT_EQ(ScanSong("G").capoValue, std::nullopt);
    // A later Capo without a value still replaces the earlier one: its span is empty and sits at
    // 13, the end of the text. Without any Capo there is no span at all.
    EXPECT_EQ(ScanSong("Capo: 2\nCapo:").capoValue, (TextSpan{13, 13}));
}

TEST(Tuning, TheTranspositionKeepsTheNotesOfATuning)
{
    struct Case
    {
        std::string_view text;
        std::string_view moved;
    };
    // What stays put is exactly the value. Five notes protect just the first D, so the A after it
    // moves to B. In Tuning: Tuning: the second label is itself the first one's value, which
    // leaves the six notes after it to move. Without a colon, or with a letter in front as in
    // xTuning, there is no label.
    for (const Case& c : {Case{"Tuning: D A D F# A D\nD G", "Tuning: D A D F# A D\r\nE A"},
                          {"G Tuning : : E A D G B E C", "A Tuning : : E A D G B E D"},
                          {"Tuning D A D G A D", "Tuning E B E A B E"},
                          {"Tuning: Drop D\r\nD", "Tuning: Drop D\r\nE"},
                          {"Tuning: D A D G A\r\n", "Tuning: D B E A B\r\n"},
                          {"Tuning: Tuning: D A D G A D", "Tuning: Tuning: E B E A B E"},
                          {"Capo:Tuning:D A", "Capo:Tuning:D B"},
                          {"xTuning: D", "xTuning: E"}}) {
        EXPECT_EQ(TransposeText(c.text, 2), c.moved) << c.text;
        EXPECT_EQ(reference::Transpose(c.text, 2, LookupTable::Normal().Cells()), c.moved) << c.text;
    }
    const std::string text = "Tuning: d a d g a d\r\nam";
    EXPECT_EQ(ReplaceLowerCaseChords(text), "Tuning: d a d g a d\r\nAm");
    // The first value fills 8 to 14. The second starts at 26, past both colons, and its six notes
    // with five blanks between them end at 37.
    EXPECT_THAT(TuningValueSpans("Tuning: DADGAD Tuning : : E A D G B E"),
                testing::ElementsAre(TextSpan{8, 14}, TextSpan{26, 37}));
}

TEST(Tuning, TheLinesTheProgramWritesReadBack)
{
    EXPECT_EQ(CapoLine(3), "Capo : 3");
    EXPECT_EQ(TuningLine("D A D F# A D"), "Tuning : D A D F# A D");
    for (const BuiltInTuning& tuning : BuiltInTunings()) {
        // The scan returns the value as it was written, so a name comes back as a name and notes
        // as notes, without being turned into each other. The line end and G after it show that
        // the value stops with its line.
        EXPECT_EQ(ScanSong(TuningLine(tuning.name) + "\r\nG").tuning, tuning.name);
        EXPECT_EQ(ScanSong(TuningLine(tuning.notes) + "\r\nG").tuning, tuning.notes);
    }
    for (int capo = 0; capo <= 24; ++capo)
        EXPECT_EQ(ScanSong(CapoLine(capo)).capo, std::to_string(capo));
}

} // namespace
} // namespace fw
