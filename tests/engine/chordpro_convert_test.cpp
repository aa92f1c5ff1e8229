#include "chordpro_round_trip.h"
#include "engine/chordpro_convert.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace fw {
namespace {

struct Case
{
    std::string_view chordsOverLyrics;
    std::string_view chordPro;
};

// Songs of chords over lyrics and the ChordPro they are; each converts exactly back.
constexpr Case kBothWays[] = {
    // Title, chords before the characters at their columns, a chord beyond the lyric's end after
    // blanks to its column.
    {"Amazing Grace\n\nG       C        G\nAmazing grace, how sweet\nD\nthe sound\n",
     "{title: Amazing Grace}\n\n[G]Amazing [C]grace, ho[G]w sweet\n[D]the sound\n"},
    {"G\nla\n   C    D\nab\n", "[G]la\nab [C]     [D]\n"},
    {"x\nC         G\nheaven\n", "{title: x}\n[C]heaven    [G]\n"},
    // Chord lines without a lyric line: chords in place; so lines of chords and bar marks.
    {"x\nG   D\n\nAm  C\nEm\n", "{title: x}\n[G]   [D]\n\n[Am]  [C]\n[Em]\n"},
    {"x\n| G . . . | C . . . |\nIntro: A  Asus4/G#\nG  x2\n",
     "{title: x}\n| [G] . . . | [C] . . . |\nIntro: [A]  [Asus4/G#]\n[G]  x2\n"},
    // What counts as a chord is what Fretwise transposes: bass notes, marks and odd suffixes too.
    {"x\nD/F#   Amin7  C/G..  A7(#9)/E\nsing   along  with   me\n",
     "{title: x}\n[D/F#]sing   [Amin7]along  [C/G..]with   [A7(#9)/E]me\n"},
    // Section labels: a chorus with its block, other labels and [x] lines as comments.
    {"Chorus:\nC   G\nla la\n\nVerse 2\nD\nhey\n[Intro]\n[Tab, chords]\n(Bridge)\n",
     "{start_of_chorus: Chorus:}\n[C]la l[G]a\n{end_of_chorus}\n\n{comment: Verse 2}\n[D]hey\n{c: Intro}\n"
     "{c: Tab, chords}\n{comment: (Bridge)}\n"},
    {"[Chorus]\nC\nla\n[Chorus]\n", "{soc}\n[C]la\n{eoc}\n{c: Chorus}\n"},
    {"[Chorus 2]\nC\nla\n\nChorus\nG\nx\n",
     "{soc: Chorus 2}\n[C]la\n{eoc}\n\n{start_of_chorus}\n[G]x\n{end_of_chorus}\n"},
    // A block that ends the song, without a line end.
    {"Refrain\nG\nla", "{start_of_chorus: Refrain}\n[G]la\n{end_of_chorus}"},
    // The song's own lines as the program writes them, and as they are when written otherwise.
    {"Title : Grace\nTempo : 96 bpm\nCapo : 2\nTempo: 96\nCapo : 2nd\nStrumA : X/X/\nG\nla\n",
     "{t: Grace}\n{tempo: 96}\n{capo: 2}\nTempo: 96\nCapo : 2nd\nStrumA : X/X/\n[G]la\n"},
    // Tablature, with the chord line above it and the strum marks below it.
    {"x\n  F       C\nE|--1--|--0--|\nB|--1--|--1--|\n  ^ . ^ .\nla\n",
     "{title: x}\n{start_of_tab}\n  F       C\nE|--1--|--0--|\nB|--1--|--1--|\n  ^ . ^ "
     ".\n{end_of_tab}\nla\n"},
    // Line ends as they are, CR LF and all; comment and directive lines stay.
    {"Grace\r\n\r\n# a comment\r\n{key: G}\r\nG\r\nla la\r\n",
     "{title: Grace}\r\n\r\n# a comment\r\n{key: G}\r\n[G]la la\r\n"},
    // Columns count characters: a tab goes to the next multiple of eight, UTF-8 takes one.
    {"x\n\tG\n\tla la\n    D\nÉté été\n", "{title: x}\n\t[G]la la\nÉté [D]été\n"},
    // A chord line with a tab between its chords would not read back merged: kept in place.
    {"x\nG\tD\nla la la la\n", "{title: x}\n[G]\t[D]\nla la la la\n"},
    // A chord above the middle of a tab likewise.
    {"x\n    G\nla\tla\n", "{title: x}\n    [G]\nla\tla\n"},
    // The song's pattern uses stay lines of the song.
    {"x\n[StrumVerse]\nG\nla\n", "{title: x}\n[StrumVerse]\n[G]la\n"},
    // Brackets that hold no chord stay text.
    {"x\nC     G\n[laughs] ha ha\n", "{title: x}\n[C][laugh[G]s] ha ha\n"},
};

TEST(ChordPro, ChordsOverLyricsConvertBothWays)
{
    for (const Case& c : kBothWays) {
        EXPECT_EQ(ToChordPro(c.chordsOverLyrics), c.chordPro) << c.chordsOverLyrics;
        EXPECT_EQ(ToChordsOverLyrics(c.chordPro), c.chordsOverLyrics) << c.chordPro;
    }
}

TEST(ChordPro, WhatCannotBeKeptIsTheBlanksThatEndALine)
{
    // Trailing blanks of a merged chord line, and of a lyric before a chord beyond its end.
    EXPECT_EQ(ToChordPro("x\nC    G   \nla la la\n"), "{title: x}\n[C]la la[G] la\n");
    EXPECT_EQ(ToChordPro("x\nC       G\nla la  \n"), "{title: x}\n[C]la la   [G]\n");
    EXPECT_EQ(ToChordsOverLyrics("{title: x}\n[C]la la   [G]\n"), "x\nC       G\nla la\n");
    // Elsewhere they stay.
    EXPECT_EQ(ToChordsOverLyrics(ToChordPro("x  \nla  \nG  D  \n")), "x  \nla  \nG  D  \n");
}

// ChordPro that other programs write, read as chords over lyrics.
constexpr Case kFromChordPro[] = {
    {"G       C\nAmazing grace\n", "[G]Amazing [C]grace\n"},
    // A chord that would touch the one before it moves right, and the lyric with it.
    {"Am7 G\nI   know\n", "[Am7]I [G]know\n"},
    {"Am G C\n", "[Am][G][C]\n"},
    {"G C x2\n", "[G] [C] x2\n"},
    {"Swing Low\nTitle : Swing Low\nby John\n", "{title: Swing Low}\n{t: Swing Low}\n{st: by John}\n"},
    {"# notes\nTitle : Swing Low\n", "# notes\n{title: Swing Low}\n"},
    {"[Chorus]\nG\nla\nx\n", "{soc}\n[G]la\n{eoc}\nx\n"},
    {"Verse\nBridge 2\n", "{start_of_verse}\n{eov}\n{start_of_bridge: Bridge 2}\n{end_of_bridge}\n"},
    {"[Verse 2]\nPlay softly\nA tab: x\n", "{c: Verse 2}\n{comment: Play softly}\n{ci: A tab: x}\n"},
    {"[G]x\n", "{sot}\n[G]x\n{eot}\n"},
    {"{start_of_grid}\n| Am . . . |\n{end_of_grid}\n", "{start_of_grid}\n| Am . . . |\n{end_of_grid}\n"},
    {"Tempo : 96 bpm\n{tempo: fast}\nCapo : 3\n{capo: II}\n",
     "{tempo: 96}\n{tempo: fast}\n{capo: 3}\n{capo: II}\n"},
    {"[Intro] la [x2] [N.C.]\n", "[Intro] la [x2] [N.C.]\n"},
    {"# [G]\n", "# [G]\n"},
    {"x", "x\n{eoc}"}, // a line left out last takes the line end before it along
    {"{key: G}\n{artist: Someone}\n", "{key: G}\n{artist: Someone}\n"},
    {"\tG\n\tla\n", "\t[G]la\n"},
};

TEST(ChordPro, ChordProReadsAsChordsOverLyrics)
{
    for (const Case& c : kFromChordPro)
        EXPECT_EQ(ToChordsOverLyrics(c.chordPro), c.chordsOverLyrics) << c.chordPro;
}

TEST(ChordPro, ASongThatIsChordProAlreadyReadsBackAsChordProReadsIt)
{
    for (std::string_view song : {"{title: Grace}\n[G]Amazing [C]grace\n{soc}\nla\n{eoc}\n",
                                  "Grace\n[G]x\n{t: y}\n{sot}\n[C]  [D]\n{eot}\n[G]\n"}) {
        EXPECT_EQ(test::RoundTripDifference(ToChordsOverLyrics(song), ToChordsOverLyrics(ToChordPro(song))),
                  "")
            << song;
    }
}

// A songbook is converted a part at a time, each part ending after a blank line: every part
// converts as it would on its own, and a ChordPro block that holds blank lines stays one.
TEST(ChordPro, ASongbookConvertsAsItsSongsDo)
{
    const std::string song = "Chorus:\nG   C\nla la\n\nVerse 2\nD\nhey\n\n{start_of_tab}\nG  C\n\nE|--0--|\n"
                             "{end_of_tab}\nE|--0--|\nB|--1--|\n\n";
    const std::string heading = "Title : Book\n\n";
    const std::string songInChordPro = ToChordPro(heading + song).substr(std::string("{t: Book}\n\n").size());
    std::string book = heading;
    std::string expected = "{t: Book}\n\n";
    while (book.size() < (3u << 18)) {
        book += song;
        expected += songInChordPro;
    }
    // Compared so, since a failure shows where, not a diff of a megabyte.
    const std::string converted = ToChordPro(book);
    const auto first = std::mismatch(converted.begin(), converted.end(), expected.begin(), expected.end());
    EXPECT_TRUE(converted == expected)
        << "differs from byte " << (first.first - converted.begin()) << ": '"
        << converted.substr(static_cast<std::size_t>(first.first - converted.begin()), 80) << "'";
    EXPECT_EQ(test::RoundTripDifference(ToChordsOverLyrics(book), ToChordsOverLyrics(converted)), "");

    // Where the only blank lines lie in ChordPro tab blocks, every part ends within one.
    std::string tabs = "{start_of_tab}\n";
    for (int i = 0; i < 40; ++i)
        tabs += "E|--0--|\n\n";
    tabs += "{end_of_tab}\nG\nla\n";
    std::string tabBook = heading;
    expected = "{t: Book}\n\n";
    while (tabBook.size() < (3u << 18)) {
        tabBook += tabs;
        expected += ToChordPro(heading + tabs).substr(std::string("{t: Book}\n\n").size());
    }
    EXPECT_TRUE(ToChordPro(tabBook) == expected);
}

TEST(ChordPro, EmptyAndBlankSongs)
{
    EXPECT_EQ(ToChordPro(""), "");
    EXPECT_EQ(ToChordsOverLyrics(""), "");
    EXPECT_EQ(ToChordPro("\n\n  \n"), "\n\n  \n");
    EXPECT_EQ(ToChordsOverLyrics("\r\n"), "\r\n");
}

} // namespace
} // namespace fw
