#include "songbook/logic/song_sheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fw::songbook {
namespace {

using ::testing::ElementsAre;

std::string Cells(const SheetLine& line)
{
    std::string text;
    for (char32_t c : line.cells)
        text += c < 0x80 ? static_cast<char>(c) : '?';
    return text;
}

std::vector<std::string> Body(const SongSheet& sheet)
{
    std::vector<std::string> lines;
    for (const SheetLine& line : sheet.lines)
        lines.push_back(Cells(line));
    return lines;
}

std::vector<std::string> Titles(const SongSheet& sheet)
{
    std::vector<std::string> titles;
    for (const SheetChord& chord : sheet.chords)
        titles.push_back(chord.title);
    return titles;
}

TEST(SongSheet, DirectiveLinesAreThoseThatOnlySetValues)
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

TEST(SongSheet, TheTitleIsTheSongsOwnElseTheFileName)
{
    struct Case
    {
        std::string_view text;
        std::string_view title;
    };
    for (const Case& c : {Case{"Amazing Grace\r\n\r\nG   C\r\nwords\r\n", "Amazing Grace"},
                          {"\r\n   Blue Moon  \r\nG\r\n", "Blue Moon"},
                          {"Intro line\r\nTitle : The Real One\r\n", "The Real One"},
                          {"{title: Grace}\r\n[G]Amazing grace\n", "Grace"},
                          {"\r\n  \r\n", "file-name"},
                          {"", "file-name"}}) {
        EXPECT_EQ(MakeSongSheet(c.text, "file-name").title, c.title) << c.text;
    }
}

TEST(SongSheet, TheBodyLeavesOutDirectivesAndTheTitleLine)
{
    const SongSheet sheet = MakeSongSheet("My Song\r\nTempo : 96 bpm\r\nCapo: 2\r\n\r\n\r\n[StrumVerse]\r\n"
                                          "G      C\r\nwords here\r\n\r\n\r\n\r\nD\r\nmore\r\n\r\n",
                                          "x");
    EXPECT_EQ(sheet.title, "My Song");
    EXPECT_THAT(Body(sheet), ElementsAre("G      C", "words here", "", "D", "more"));
    EXPECT_EQ(sheet.capo, "2");
    EXPECT_EQ(sheet.capoText, "2");
    EXPECT_EQ(sheet.tempo, 96);

    // A first line with chords stays in the body: it is not only a name.
    const SongSheet chords = MakeSongSheet("G  C\r\nwords\r\n", "x");
    EXPECT_EQ(chords.title, "G  C");
    EXPECT_THAT(Body(chords), ElementsAre("G  C", "words"));

    // A title line leaves the first line in the body.
    const SongSheet titled = MakeSongSheet("Verse one:\r\nTitle: Real\r\nG\r\nla\r\n", "x");
    EXPECT_EQ(titled.title, "Real");
    EXPECT_THAT(Body(titled), ElementsAre("Verse one:", "G", "la"));
}

TEST(SongSheet, HeaderValuesOnlyWhenTheSongSetsThem)
{
    const SongSheet plain = MakeSongSheet("Song\r\nG C G D\r\n", "x");
    EXPECT_FALSE(plain.capo);
    EXPECT_FALSE(plain.tempo);
    EXPECT_EQ(plain.capoText, "Open");
    EXPECT_EQ(plain.keyName, "G Major / E Minor");
    // The default tempo written out is still the song's tempo; "Capo: Open" is no capo.
    const SongSheet set = MakeSongSheet("Song\r\nTempo: 126\r\nCapo: Open\r\nF Bb F C\r\n", "x");
    EXPECT_EQ(set.tempo, 126);
    EXPECT_FALSE(set.capo);
    EXPECT_EQ(set.keyName, "F Major / D Minor");
    // Two directives on one line: both count, and the line is left out.
    const SongSheet both = MakeSongSheet("Song\r\nCapo: 3  Tempo: 90\r\nla\r\n", "x");
    EXPECT_EQ(both.capo, "3");
    EXPECT_EQ(both.tempo, 90);
    EXPECT_THAT(Body(both), ElementsAre("la"));
}

TEST(SongSheet, ColumnsKeepTabsAndCharactersNotBytes)
{
    // "é" is two bytes; the tab goes to column 8; the chord after it keeps its column.
    const SongSheet sheet = MakeSongSheet("T\r\n\xC3\xA9t\xC3\xA9\tAm  G/B\r\nx\tC\r\n", "x");
    ASSERT_EQ(sheet.lines.size(), 2u);
    EXPECT_EQ(Cells(sheet.lines[0]), "?t?     Am  G/B");
    EXPECT_THAT(sheet.lines[0].chords, ElementsAre(ChordSpan{8, 2}, ChordSpan{12, 3}));
    EXPECT_EQ(sheet.lines[0].cells[0], U'\u00E9');
    EXPECT_THAT(sheet.lines[1].chords, ElementsAre(ChordSpan{8, 1}));
}

TEST(SongSheet, ChordLinesHoldOnlyChordsAndMarks)
{
    struct Case
    {
        std::string_view line;
        bool chordLine;
    };
    for (const Case& c : {Case{"G    C    D", true},
                          {"| G . . . | C / / / |", true},
                          {"G... C/G.. D///  x2", true},
                          {"(G)  Am  (x4)", true},
                          {"N.C.  G", true},
                          {"A man walked in", false},
                          {"Intro: G C D", false},
                          {"la la la", false},
                          {"", false}}) {
        const SongSheet sheet =
            MakeSongSheet(std::string("Title\r\n") + std::string(c.line) + "\r\nend\r\n", "x");
        ASSERT_FALSE(sheet.lines.empty()) << c.line;
        EXPECT_EQ(sheet.lines[0].chordLine, c.chordLine) << c.line;
    }
}

TEST(SongSheet, DiagramsInChordsUsedOrderWithSlashChordsAsWritten)
{
    // Chords Used: D, C (C/G counts as C), Am (Amin7 and Am7 are the same name: Am7), G.
    const SongSheet sheet = MakeSongSheet("T\r\nD  C/G  Amin7  C  G  Am7  c/g  D/F#\r\n", "x");
    EXPECT_THAT(Titles(sheet), ElementsAre("D", "D/F#", "C/G", "C", "Amin7", "G"));
    EXPECT_EQ(sheet.chords[1].bass, "F#");
    EXPECT_EQ(sheet.chords[1].root, "D");
    EXPECT_EQ(sheet.chords[4].type, "m7");
    EXPECT_EQ(sheet.chords[3].type, "maj");
}

TEST(SongSheet, ShapesAreTheDiagramWindowsWithTheSongsCapo)
{
    const SongSheet sheet = MakeSongSheet("T\r\nCapo: 3\r\nC  C/G\r\n", "x");
    ASSERT_EQ(sheet.chords.size(), 2u);
    const auto rows = [](const CChordShape& shape) {
        std::vector<int> rows;
        for (int k = 0; k < CChordShape::kStringCount; ++k)
            rows.push_back(shape.FretRow(k));
        return rows;
    };
    // The window's defaults (4th variation, 4 frets) with the capo at 3, as `diagram --capo 3`.
    const CChordShape capo = ShapeOf(sheet.chords[0], {}, sheet.capoText);
    EXPECT_EQ(capo.BaseFret(), 3);
    EXPECT_THAT(rows(capo), ElementsAre(0, 4, 2, 2, 2, 0));
    const CChordShape open = ShapeOf(sheet.chords[0], {}, "Open");
    EXPECT_THAT(rows(open), ElementsAre(0, 3, 2, 0, 1, 3));
    const CChordShape first = ShapeOf(MakeSongSheet("T\r\nF\r\n", "x").chords[0], {1, 4}, "Open");
    EXPECT_THAT(rows(first), ElementsAre(1, 3, 3, 2, 1, 1));
    // The bass of a slash chord changes the bass note, not the fingering.
    EXPECT_THAT(rows(ShapeOf(sheet.chords[1], {}, "Open")), ElementsAre(0, 3, 2, 0, 1, 3));
}

} // namespace
} // namespace fw::songbook
