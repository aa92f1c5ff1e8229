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

std::vector<int> Rows(const CChordShape& shape)
{
    std::vector<int> rows;
    for (int k = 0; k < CChordShape::kStringCount; ++k)
        rows.push_back(shape.FretRow(k));
    return rows;
}

Tuning Named(std::string_view name)
{
    return *ParseTuning(name);
}

TEST(SongSheet, TheDiagramsAreDrawnOnTheSongsTuningElseTheChosenOne)
{
    struct Case
    {
        std::string_view line; // before the song's chords
        std::string_view chosen;
        std::string_view tuning;
    };
    for (const Case& c : {Case{"", "Standard", "Standard"},
                          {"", "Open G", "Open G"},
                          {"", "C G C F A D", "C G C F A D"},
                          {"Tuning : DADGAD\r\n", "Open G", "DADGAD"},
                          {"Tuning: D A D F# A D\r\n", "Standard", "Open D"},
                          {"tuning : dropd\r\n", "Open G", "Drop D"},
                          {"Tuning : C G C F A D\r\n", "Standard", "C G C F A D"},
                          // A line that names no tuning leaves the chosen one.
                          {"Tuning : my own\r\n", "Drop D", "Drop D"}}) {
        SheetChoices choices;
        choices.tuning = Named(c.chosen);
        const std::string text = "Song\r\n" + std::string(c.line) + "G  C  D\r\nla la\r\n";
        const SongSheet sheet = MakeSongSheet(text, "x", choices);
        EXPECT_EQ(sheet.tuning, Named(c.tuning)) << c.line << c.chosen;
        // The Tuning line is left out of the body; the tuning's notes are no chords.
        EXPECT_THAT(Body(sheet), ElementsAre("G  C  D", "la la")) << c.line;
        EXPECT_THAT(Titles(sheet), ElementsAre("G", "C", "D")) << c.line;
        const std::vector<CChordShape> shapes = ShapesOf(sheet, choices.shapes);
        ASSERT_EQ(shapes.size(), 3u);
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            const CChordShape alone = ShapeOf(sheet.chords[k], choices.shapes, "Open", Named(c.tuning));
            EXPECT_EQ(shapes[k].GetTuning(), Named(c.tuning));
            EXPECT_EQ(Rows(shapes[k]), Rows(alone)) << c.line << sheet.chords[k].title;
            EXPECT_EQ(shapes[k].StringLabels(), alone.StringLabels());
        }
    }
    // G in Open G, 4th variation: every string open but the A string's B at the fourth fret, each
    // disc named by the tuning's notes.
    SheetChoices openG;
    openG.tuning = Named("OpenG");
    const CChordShape g = ShapesOf(MakeSongSheet("T\r\nG\r\n", "x", openG), openG.shapes).front();
    EXPECT_THAT(Rows(g), ElementsAre(0, 4, 0, 0, 0, 0));
    EXPECT_THAT(g.StringLabels(), ElementsAre("D ", "B ", "D ", "G ", "B ", "D "));
    const CChordShape standard = ShapesOf(MakeSongSheet("T\r\nG\r\n", "x"), {}).front();
    EXPECT_THAT(Rows(standard), ElementsAre(3, 2, 0, 4, 0, 3));
}

TEST(SongSheet, TheCapoAdviceSetsASongToItsEasiestCapoUnlessItsOwnIsAsEasy)
{
    // Eb Ab Bb Cm: every chord a barre at capo 0; capo 1 (D G A Bm) and 8 (G C D Em) score 10,
    // capo 3 (C F G Am) 13.
    const std::string eb = "Eb   Ab   Bb   Cm\r\nla la la la\r\n";
    struct Case
    {
        std::string text;
        std::string_view tuning = "Standard";
        int stretch = 4;
        std::optional<int> advised; // none: the song keeps its capo
        std::vector<std::string> played{};
        std::string_view capoText = "Open"; // the shapes' base
    };
    const Case cases[] = {
        {"Song\r\n" + eb, "Standard", 4, 1, {"D", "G", "A", "Bm"}, "1"},
        {"Song\r\nCapo : 3\r\n" + eb, "Standard", 4, 1, {"D", "G", "A", "Bm"}, "1"},
        // Its own capo is the best, or as good as the best.
        {"Song\r\nCapo : 1\r\n" + eb, "Standard", 4, {}, {}, "1"},
        {"Song\r\nCapo: 8th fret\r\n" + eb, "Standard", 4, {}, {}, "8th"},
        // The chosen tuning, and the song's own above it.
        {"Song\r\n" + eb, "Open G", 4, 8, {"G", "C", "D", "Em"}, "8"},
        {"Song\r\nTuning : Half step down\r\n" + eb, "Open G", 4, 2, {"C#", "F#", "G#", "Bbm"}, "2"},
        // The chosen stretch: F Bb C Dm is easiest at capo 1 with 3 frets, 3 with 4, 0 with 5.
        {"Song\r\nF Bb C Dm\r\n", "Standard", 3, 1, {"E", "A", "B", "C#m"}, "1"},
        {"Song\r\nF Bb C Dm\r\n", "Standard", 4, 3, {"D", "G", "A", "Bm"}, "3"},
        {"Song\r\nF Bb C Dm\r\n", "Standard", 5, {}, {}, "Open"},
        // Easiest without a capo: a song without one shows as it is, one with a capo loses it.
        {"Song\r\nG  C  D  G\r\n", "Standard", 4, {}, {}, "Open"},
        {"Song\r\nCapo : 2\r\nG  C  D  G\r\n", "Standard", 4, 0, {"G", "C", "D"}, "Open"},
        // Nothing to play: nothing to advise.
        {"Song\r\nCapo : 3\r\nla la\r\n", "Standard", 4, {}, {}, "3"},
    };
    for (const Case& c : cases) {
        SheetChoices choices;
        choices.capoAdvice = true;
        choices.tuning = Named(c.tuning);
        choices.shapes.stretch = c.stretch;
        const SongSheet sheet = MakeSongSheet(c.text, "x", choices);
        const SongSheet plain = MakeSongSheet(c.text, "x", {choices.shapes, choices.tuning, false});
        if (c.advised) {
            ASSERT_TRUE(sheet.advisedCapo) << c.text << c.stretch;
            EXPECT_EQ(sheet.advisedCapo->capo, *c.advised) << c.text << c.stretch;
            EXPECT_EQ(sheet.advisedCapo->played, c.played) << c.text << c.stretch;
        } else {
            EXPECT_FALSE(sheet.advisedCapo) << c.text << c.stretch << " capo " << sheet.advisedCapo->capo;
        }
        EXPECT_EQ(sheet.capoText, c.capoText) << c.text << c.stretch;
        EXPECT_FALSE(plain.advisedCapo);
        // The song keeps its chords, key, text and written capo; only the shapes' base moves.
        EXPECT_EQ(sheet.keyName, plain.keyName);
        EXPECT_EQ(Titles(sheet), Titles(plain));
        EXPECT_EQ(Body(sheet), Body(plain));
        EXPECT_EQ(sheet.capo, plain.capo);
        const std::vector<CChordShape> shapes = ShapesOf(sheet, choices.shapes);
        for (std::size_t k = 0; k < shapes.size(); ++k)
            EXPECT_EQ(Rows(shapes[k]),
                      Rows(ShapeOf(sheet.chords[k], choices.shapes, c.capoText, sheet.tuning)));
    }
    // As if the song had the Capo line: the same shapes as the song with "Capo : 1".
    SheetChoices advice;
    advice.capoAdvice = true;
    const SongSheet advised = MakeSongSheet("Song\r\n" + eb, "x", advice);
    const SongSheet capoOne = MakeSongSheet("Song\r\nCapo : 1\r\n" + eb, "x");
    ASSERT_EQ(advised.chords.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        const CChordShape a = ShapesOf(advised, advice.shapes)[k];
        const CChordShape b = ShapesOf(capoOne, {})[k];
        EXPECT_EQ(a.BaseFret(), 1);
        EXPECT_EQ(Rows(a), Rows(b));
        EXPECT_EQ(a.FretLabel(), b.FretLabel());
    }
}

TEST(SongSheet, HeaderValuesNameTheKeyTuningCapoAndTempo)
{
    struct Case
    {
        std::string text;
        SheetChoices choices;
        std::vector<std::string> values;
    };
    SheetChoices openG;
    openG.tuning = Named("Open G");
    SheetChoices advice;
    advice.capoAdvice = true;
    SheetChoices custom = advice;
    custom.tuning = Named("C G C F A D");
    const std::string eb = "Eb   Ab   Bb   Cm\r\n";
    const Case cases[] = {
        {"Song\r\nG C G D\r\n", {}, {"Key: G Major / E Minor"}},
        {"Song\r\nTempo: 90\r\nCapo: 3\r\nG C G D\r\n",
         {},
         {"Key: G Major / E Minor", "Capo: 3", "Tempo: 90 bpm"}},
        // Standard, named or as its notes, goes without saying.
        {"Song\r\nTuning : E A D G B E\r\nG C G D\r\n", {}, {"Key: G Major / E Minor"}},
        {"Song\r\nG C G D\r\n", openG, {"Key: G Major / E Minor", "Tuning: Open G (D G D G B D)"}},
        {"Song\r\nTuning : Drop D\r\nG C G D\r\n",
         {},
         {"Key: G Major / E Minor", "Tuning: Drop D (D A D G B E)"}},
        {"Song\r\nTuning : DADGAD\r\nG C G D\r\n", openG, {"Key: G Major / E Minor", "Tuning: DADGAD"}},
        {"Song\r\nTuning : Eb Ab Db Gb Bb Eb\r\nG C G D\r\n",
         {},
         {"Key: G Major / E Minor", "Tuning: Half step down (Eb Ab Db Gb Bb Eb)"}},
        {"Song\r\n" + eb, advice, {"Key: Eb Major / C Minor", "Capo 1 (advised): D G A Bm"}},
        // The advice takes the place of the song's own capo.
        {"Song\r\nTempo: 80\r\nCapo: 5\r\n" + eb,
         advice,
         {"Key: Eb Major / C Minor", "Capo 1 (advised): D G A Bm", "Tempo: 80 bpm"}},
        {"Song\r\nCapo: 2\r\nG C D G\r\n", advice, {"Key: G Major / E Minor", "No capo (advised): G C D"}},
        // Its own capo advised: as without the advice.
        {"Song\r\nCapo: 1\r\n" + eb, advice, {"Key: Eb Major / C Minor", "Capo: 1"}},
        {"Song\r\n" + eb,
         custom,
         {"Key: Eb Major / C Minor", "Tuning: C G C F A D", "Capo 3 (advised): C F G Am"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeaderValues(MakeSongSheet(c.text, "x", c.choices)), c.values) << c.text;
}

} // namespace
} // namespace fw::songbook
