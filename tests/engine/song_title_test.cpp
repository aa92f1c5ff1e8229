/*
 * Checks how a song gets its title and how the lines that carry it are recognised. A title may
 * come from a Title line or from a ChordPro directive in braces, and both the full scan and
 * ReadSongTitle must find the same one. When there is none, SongTitle falls back to the first line
 * of text that is not a directive, so the tests of IsDirectiveLine and ChordProDirectiveOfLine
 * cover the rules this choice depends on. TitleLine goes the other way and writes a line that must
 * read back.
 */
#include "engine/chordpro_directive.h"
#include "engine/directive_lines.h"
#include "engine/song_analysis.h"
#include "engine/song_title.h"

#include <gtest/gtest.h>
#include <string>

namespace fw {
namespace {

TEST(SongTitle, TitleLinesAndChordProDirectives)
{
    struct Case
    {
        std::string_view text;
        std::string_view title;
    };
    // At least one entry has to name Case, because a bare brace list gives the loop no element
    // type to deduce.
    for (const Case& c : {
             Case{"Title : Amazing Grace\r\nG C G", "Amazing Grace"},
             {"TITLE:Amazing Grace", "Amazing Grace"},
             {"  title ::  A Day in the Life  \r\n", "A Day in the Life"},
             {"Titles: two", "two"},         // the word may go on after the name
             {"Title Amazing Grace", ""},    // no colon
             {"Title - Amazing: Grace", ""}, // the colon test stops at the hyphen
             {"Song Title: Yesterday", ""},  // not the line's first word
             {"Title :", ""},                // an empty title is passed over
             {"{title: Amazing Grace}", "Amazing Grace"},
             {"{t:Amazing Grace}\n", "Amazing Grace"},
             {"  {TITLE : Amazing Grace }  \r\n", "Amazing Grace"},
             {"{title Amazing Grace}", "Amazing Grace"},
             {"{title: a } b}", "a } b"},
             {"{subtitle: by John}", ""},
             {"{title=x}", ""},
             {"{title: x} y", ""}, // text after the brace: no directive
             {"x {title: y}", ""},
             {"{title:}", ""},
             // Title lines come first; of several of a kind the last counts.
             {"Title : One\n{title: Two}", "One"},
             {"{title: Two}\nTitle : One", "One"},
             {"{title: A}\n{t: B}", "B"},
             {"Title: A\nTitle: B\nTitle:", "B"},
         }) {
        // Each text goes through both readers, so a rule changed in one of them alone fails here.
        EXPECT_EQ(ScanSong(c.text).title, c.title) << c.text;
        EXPECT_EQ(ReadSongTitle(c.text), c.title) << c.text;
    }
}

// A title found anywhere in the text wins, even below other lines, as with How sweet on the third
// line. Otherwise blank lines and directive lines are skipped and the first line left is shown
// without its outer blanks. If no line is left, the result is empty.
TEST(SongTitle, TheTitleToShowFallsBackToTheFirstLineWithText)
{
    struct Case
    {
        std::string_view text;
        std::string_view shown;
    };
    for (const Case& c : {
             Case{"", ""},
             {" \r\n\t\r\n", ""},
             {"\r\n   Amazing Grace  \r\nG C", "Amazing Grace"},
             {"last line without a line end", "last line without a line end"},
             {"G   C\r\nAmazing grace\r\n{title: How sweet}", "How sweet"},
             {"Amazing Grace\nTitle : The Real One", "The Real One"},
             // Lines that set values or are ChordPro directives name nothing.
             {"Tempo : 96 bpm\r\nCapo: 2\r\n[StrumVerse]\r\nWild World\r\nG C", "Wild World"},
             {"{artist: Cat Stevens}\n{start_of_verse}\nNow that I've lost", "Now that I've lost"},
             {"{artist: Cat Stevens}\nTempo : 96 bpm", ""},
         }) {
        // The fallback reads the text itself, so the analysis must be passed together with the
        // text it was made from.
        EXPECT_EQ(SongTitle(ScanSong(c.text), c.text), c.shown) << c.text;
    }
}

// A setting name counts only with a colon after it or, for a strum or pick pattern, inside square
// brackets. This keeps lyrics that merely begin with such a word, like "Picked up the pieces",
// from being taken for settings.
TEST(DirectiveLines, AreThoseThatOnlySetValues)
{
    struct Case
    {
        std::string_view line;
        bool directive;
    };
    for (const Case& c : {Case{"Tempo : 96 bpm", true},
                          {"TEMPO:120", true},
                          {"Capo: 2", true},
                          {"  capo : 3rd fret", true},
                          {"ChordLength : 8", true},
                          {"StrumVerse : X/X/X/X/", true},
                          {"[StrumVerse]", true},
                          {"[PickArp]", true},
                          {"PickArp.2 : X///", true},
                          {"Title : Amazing Grace", true},
                          {"{title: Amazing Grace}", true},
                          {"Tempo 96", false}, // no colon: the scan reads no value
                          {"Capo", false},     // nor does a lone name
                          {"strumming along the road", false},
                          {"Picked up the pieces", false},
                          {"Title track", false},
                          {"G  C  D", false},
                          {"", false}}) {
        EXPECT_EQ(IsDirectiveLine(c.line), c.directive) << c.line;
    }
}

TEST(SongTitle, ARescanForgetsAnOldTitle)
{
    // The second text has no title of its own, so only a reset by the scan can empty the field.
    SongAnalysis song = ScanSong("{title: Old}");
    ScanSong("G C D", song);
    EXPECT_EQ(song.title, "");
}

TEST(SongTitle, TheTitleLineReadsBack)
{
    EXPECT_EQ(TitleLine("Amazing Grace"), "Title : Amazing Grace");
    EXPECT_EQ(ReadSongTitle(TitleLine("Amazing Grace")), "Amazing Grace");
}

TEST(ChordProDirective, LinesAndTheirParts)
{
    struct Case
    {
        std::string_view line;
        bool directive;
        std::string_view name;
        std::string_view value;
        // The text behind the colon, or behind the blank after the name when there is no colon,
        // with its blanks kept. The value is the same text trimmed: "{c:  Verse 2 }" has the
        // argument "  Verse 2 " and the value "Verse 2".
        std::string_view argument;
        // True only if the colon comes straight after the name or after blanks. In "{define Ab+:
        // base-fret 1}" other text comes first, so this is false and the later colon stays in the
        // value.
        bool colon;
    };
    for (const Case& c : {
             Case{"{soc}", true, "soc", "", "", false},
             {"  {start_of_chorus}  \r", true, "start_of_chorus", "", "", false},
             {"{title: Amazing Grace}", true, "title", "Amazing Grace", " Amazing Grace", true},
             {"{c:  Verse 2 }", true, "c", "Verse 2", "  Verse 2 ", true},
             {"{key : G}", true, "key", "G", " G", true},
             {"{define Ab+: base-fret 1}", true, "define", "Ab+: base-fret 1", "Ab+: base-fret 1", false},
             {"{textfont-piano: x}", true, "textfont-piano", "x", " x", true},
             {"{}", false, "", "", "", false},
             {"{ title: x}", false, "", "", "", false},
             {"{title", false, "", "", "", false},
             {"{title=x}", false, "", "", "", false},
             {"{title: x} y", false, "", "", "", false},
             {"[G]{title: x}", false, "", "", "", false},
             {"", false, "", "", "", false},
         }) {
        const auto directive = ChordProDirectiveOfLine(c.line);
        ASSERT_EQ(directive.has_value(), c.directive) << c.line;
        // A line that is no directive has no parts to compare, and an empty optional must not be
        // dereferenced.
        if (!directive)
            continue;
        EXPECT_EQ(directive->name, c.name) << c.line;
        EXPECT_EQ(directive->value, c.value) << c.line;
        EXPECT_EQ(directive->argument, c.argument) << c.line;
        EXPECT_EQ(directive->colon, c.colon) << c.line;
    }
    // Names match without regard to case, but a short form is not taken for its long one; a caller
    // that accepts both has to ask for both.
    EXPECT_TRUE(IsChordProName("Start_Of_Chorus", "start_of_chorus"));
    EXPECT_FALSE(IsChordProName("soc", "start_of_chorus"));
}

} // namespace
} // namespace fw
