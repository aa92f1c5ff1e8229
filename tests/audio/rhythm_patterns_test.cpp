/*
 * Pins down how a CRhythmPatterns object turns a pattern name into the strum text, the
 * sixteen-step grid and the pick rows in force. SetPatternMaps has to come first, since the apply
 * calls do nothing without maps; it writes the presets into the tables passed by pointer, and the
 * combos can be read after it. ApplyStrumPattern then moves the combo selection by a loose match
 * but fetches the text by an exact one, so selection and pattern can disagree. ApplyPickPattern
 * leaves its combo's selection alone.
 */
#include "audio/rhythm_patterns.h"
#include "engine/song_analysis.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fw {
namespace {

// Writes the grid in the notation of the pattern strings, so a failed comparison shows the whole
// bar. A step that is on gives X whatever character it came from, so velocity digits do not
// survive here.
std::string GridText(const StepGrid& steps)
{
    std::string text;
    for (bool on : steps)
        text += on ? 'X' : '/';
    return text;
}

TEST(RhythmPatterns, InitialPatternsAreInForceBeforeAnyMaps)
{
    CRhythmPatterns patterns;
    EXPECT_EQ(patterns.StrumPattern(), "X/X/X/X/X//X//XX");
    EXPECT_EQ(GridText(patterns.Steps()), "X/X/X/X/X//X//XX");
    // PickRowsOfName serves as the reference; PresetPickRows below spells out what it returns.
    EXPECT_EQ(patterns.Picks(), PickRowsOfName("Preset1"));
    EXPECT_EQ(patterns.StrumMap(), nullptr);
    // Without maps the apply operations do nothing.
    patterns.ApplyStrumPattern("Preset2");
    patterns.ApplyPickPattern("Preset2");
    EXPECT_EQ(patterns.StrumPattern(), "X/X/X/X/X//X//XX");
    EXPECT_EQ(patterns.Picks(), PickRowsOfName("Preset1"));
}

TEST(RhythmPatterns, PresetsOnlyListInTheirOrderAndSelectPreset2)
{
    CRhythmPatterns patterns;
    patterns.SetPatternMaps(nullptr, nullptr);
    // The strum combo starts on its second item while Preset1's text is still in force, so the
    // selection alone does not tell which pattern plays.
    EXPECT_EQ(patterns.StrumCombo(), (ComboModel{{"Preset1", "Preset2"}, 1}));
    EXPECT_EQ(patterns.PickCombo(), (ComboModel{{"Preset1", "Preset2", "Preset3"}, 0}));
    ASSERT_NE(patterns.StrumMap(), nullptr);
    EXPECT_EQ(patterns.StrumMap()->at("Preset2"), "X/XX/XX/X//XXXXX");
    EXPECT_EQ(patterns.PickMap()->at("Preset3"), "XXXXXXXXXXXXXXXX");
    // Attaching maps does not change the patterns in force.
    EXPECT_EQ(patterns.StrumPattern(), "X/X/X/X/X//X//XX");
}

TEST(RhythmPatterns, SongMapsGetThePresetsAndListInMapOrder)
{
    // The Strum prefix is cut from the key, so StrumVerse is stored as Verse.
    SongAnalysis song = ScanSong("StrumVerse : X/X/\r\nStrumPreset1 : ////////////////\r\n"
                                 "PickRock.1 : X///\r\nStrumchorus : XXXX\r\n");
    CRhythmPatterns patterns;
    patterns.SetPatternMaps(&song.strumPatterns, &song.pickPatterns);
    EXPECT_EQ(song.strumPatterns.at("Preset1"), "X/X/X/X/X//X//XX"); // the preset replaces the song's
    EXPECT_EQ(song.strumPatterns.at("Verse"), "X/X/");
    // Keys compare by character code, so capitals sort before small letters and Verse precedes
    // chorus.
    EXPECT_EQ(patterns.StrumCombo(), (ComboModel{{"Preset1", "Preset2", "Verse", "chorus"}, 1}));
    EXPECT_EQ(patterns.PickCombo().selection, 0);
    EXPECT_EQ(patterns.PickCombo().items.size(), 3u);
}

// The item search ignores case, accepts a prefix, starts at index 1 and reaches index 0 last. The
// map lookup needs the exact key, and a miss gives the default text. A text shorter than sixteen
// characters is doubled until it is long enough: X/3/ grows 4, 8, 16, while X/X// grows 5, 10, 20
// and keeps all 20 characters.
TEST(RhythmPatterns, StrumPatternCases)
{
    struct Case
    {
        const char* name;
        const char* pattern; // the pattern in force afterwards
        int selection;       // the strum combo's selection afterwards
    };
    // Combo: Preset1, Preset2, Rock, Short, Spaced, Verse, rockabilly (map order).
    const Case cases[] = {
        {"Rock", "X/3/X/3/X/3/X/3/", 2},
        {"rock", "X/X/X/X/X//X//XX", 2},      // the item matches, but no key of that exact name
        {"Short", "X/X//X/X//X/X//X/X//", 3}, // five characters doubled twice
        {"Spaced", "X X X X X X X X ", 4},
        {"Verse", "XX//XX//XX//XX//", 5},
        {"Nothing", "X/X/X/X/X//X//XX", 1}, // no item: the combo keeps its selection
        {"", "X/X/X/X/X//X//XX", 1},        // the empty prefix selects the second item
        {"Preset", "X/X/X/X/X//X//XX", 1},  // Preset2 comes first in the search, no key "Preset"
        {"Preset1", "X/X/X/X/X//X//XX", 0}, // found last, after wrapping round
        {"Preset2", "X/XX/XX/X//XXXXX", 1},
    };
    for (const Case& c : cases) {
        // Both tables are rebuilt for each case because SetPatternMaps writes into them. The new
        // CRhythmPatterns puts the selection back to 1, which the case "Nothing" relies on.
        PatternTable strum{{"Rock", "X/3/"},
                           {"Short", "X/X//"},
                           {"Spaced", "X X X X X X X X "},
                           {"Verse", "XX//"},
                           {"rockabilly", "X"}};
        PatternTable pick;
        CRhythmPatterns patterns;
        patterns.SetPatternMaps(&strum, &pick);
        patterns.ApplyStrumPattern(c.name);
        EXPECT_EQ(patterns.StrumPattern(), c.pattern) << c.name;
        EXPECT_EQ(patterns.StrumCombo().selection, c.selection) << c.name;
        // The grid takes the first sixteen characters and counts everything but a slash as a
        // strike, digits and spaces included. The 20 characters of Short give X/X//X/X//X/X//X.
        std::string firstSixteen = std::string(c.pattern).substr(0, 16);
        for (char& ch : firstSixteen)
            ch = ch == '/' ? '/' : 'X';
        EXPECT_EQ(GridText(patterns.Steps()), firstSixteen) << c.name;
    }
}

TEST(RhythmPatterns, EmptyValueGivesTheDefault)
{
    PatternTable strum{{"Blank", ""}};
    PatternTable pick;
    CRhythmPatterns patterns;
    patterns.SetPatternMaps(&strum, &pick);
    // Moves away from the default text first, so that finding it at the end proves the empty value
    // brought it back.
    patterns.ApplyStrumPattern("Preset2");
    patterns.ApplyStrumPattern("Blank");
    EXPECT_EQ(patterns.StrumCombo().items[patterns.StrumCombo().selection], "Blank");
    EXPECT_EQ(patterns.StrumPattern(), "X/X/X/X/X//X//XX");
}

TEST(RhythmPatterns, PickPatternCases)
{
    struct Case
    {
        const char* name;
        const char* rowsOf;
    };
    // Pick names are compared whole and without regard to case, and a name that is no preset gets
    // the rows of Preset3. Preset22 shows that a preset's name at the front is not enough.
    const Case cases[] = {{"Preset1", "Preset1"}, {"preset2", "Preset2"}, {"PRESET2", "Preset2"},
                          {"Preset3", "Preset3"}, {"Rock", "Preset3"},    {"Rock.1", "Preset3"},
                          {"Preset22", "Preset3"}};
    for (const Case& c : cases) {
        CRhythmPatterns patterns;
        patterns.SetPatternMaps(nullptr, nullptr);
        patterns.ApplyPickPattern(c.name);
        EXPECT_EQ(patterns.Picks(), PickRowsOfName(c.rowsOf)) << c.name;
        EXPECT_EQ(patterns.PickCombo().selection, 0);
    }
    CRhythmPatterns patterns;
    patterns.SetPatternMaps(nullptr, nullptr);
    // The rows of Preset2 differ from both the starting rows and the fallback rows, so either one
    // creeping in would show.
    patterns.ApplyPickPattern("Preset2");
    patterns.ApplyPickPattern(""); // an empty name changes nothing
    EXPECT_EQ(patterns.Picks(), PickRowsOfName("Preset2"));
}

TEST(RhythmPatterns, PresetPickRows)
{
    // One row for each of the six strings and one column for each of the sixteen steps.
    EXPECT_EQ(PickRowsOfName("Preset1"),
              (PickRows{"X///////X///////", "////X//////X////", "///X/X/X//X////X", "//X///X//X////X/",
                        "/X//////X////X//", "X///////////X///"}));
    EXPECT_EQ(PickRowsOfName("Preset2"),
              (PickRows{"X////X//X//////X", "X/X/////X///////", "X//X///X////X//X", "X/X///X//X////X/",
                        "XX///X////X//X//", "X///////////X///"}));
    EXPECT_EQ(PickRowsOfName("anything"),
              (PickRows{"X///X///X///X//X", "/X/////////X///X", "//X///////X/X/X/", "///X///X/X///X//",
                        "////X/X/X///////", "/////X//////////"}));
}

TEST(RhythmPatterns, FreshOwnMapsEachTimeNoneAreSupplied)
{
    CRhythmPatterns patterns;
    PatternTable strum{{"Verse", "XXXX"}};
    PatternTable pick;
    patterns.SetPatternMaps(&strum, &pick);
    // Passing null must not fall back on the tables of the first call: Verse is gone and the two
    // strum presets are left.
    patterns.SetPatternMaps(nullptr, nullptr);
    EXPECT_EQ(patterns.StrumMap()->count("Verse"), 0u);
    EXPECT_EQ(patterns.StrumCombo().items.size(), 2u);
}

TEST(RhythmPatterns, StepBoxesSetByTheUser)
{
    CRhythmPatterns patterns;
    // Steps count from 1. Switching 2 on and 1 off turns the leading X/X/ into /XX/, while 0 and
    // 17 lie outside the grid and change nothing.
    patterns.SetStep(2, true);
    patterns.SetStep(1, false);
    patterns.SetStep(0, true);
    patterns.SetStep(17, true);
    EXPECT_EQ(GridText(patterns.Steps()), "/XX/X/X/X//X//XX");
}

} // namespace
} // namespace fw
