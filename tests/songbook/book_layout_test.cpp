#include "songbook/logic/book_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fw::songbook {
namespace {

using ::testing::ElementsAre;

SheetLine Line(std::u32string cells, std::vector<ChordSpan> chords = {})
{
    SheetLine line;
    line.cells = std::move(cells);
    line.chords = std::move(chords);
    line.chordLine = !line.chords.empty();
    return line;
}

// A page of 18 columns and 11 rows of text, 10 points to a column and a row; a header of two rows.
LayoutMetrics SmallPage()
{
    LayoutMetrics m;
    m.pageWidth = 200;
    m.pageHeight = 140;
    m.marginLeft = m.marginRight = m.marginTop = 10;
    m.marginBottom = 20;
    m.charWidth = 10;
    m.lineHeight = 10;
    m.titleHeight = 15;
    m.infoHeight = 5;
    m.headerGap = 0;
    m.diagramWidth = 40;
    m.diagramHeight = 30;
    m.diagramGap = 5;
    m.columnGap = 20;
    m.songGap = 10;
    m.contentsHeadingHeight = 20;
    m.contentsLineHeight = 10;
    return m;
}

std::string Lines(int count, std::string_view word = "la")
{
    std::string text = "Song\r\n";
    for (int i = 0; i < count; ++i)
        text += std::string(word) + " " + std::to_string(i) + "\r\n";
    return text;
}

std::vector<const PageItem*> Items(const BookLayout& book, ItemKind kind, int page)
{
    std::vector<const PageItem*> items;
    for (const PageItem& item : book.pages[page].items)
        if (item.kind == kind)
            items.push_back(&item);
    return items;
}

int PageOfRow(const BookLayout& book, int line)
{
    for (int p = 0; p < static_cast<int>(book.pages.size()); ++p)
        for (const PageItem& item : book.pages[p].items)
            if (item.kind == ItemKind::Row && item.index == line)
                return p;
    return -1;
}

TEST(BookLayout, LongLinesBreakBeforeAWordWithAHangingIndent)
{
    struct Case
    {
        std::u32string text;
        int width;
        std::vector<Piece> pieces;
    };
    const Case cases[] = {
        {U"the quick brown fox jumps", 10, {{0, 10}, {10, 16}, {16, 20}, {20, 25}}},
        {U"abcdefghij", 5, {{0, 5}, {5, 8}, {8, 10}}},
        {U"fits exactly", 12, {{0, 12}}},
        {U"", 10, {{0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapLine(Line(c.text), c.width, 2), c.pieces) << c.width;
}

TEST(BookLayout, AChordLineBreaksWithItsLyricsAndNeverInsideAChord)
{
    const SheetLine chords = Line(U"C       G       Am", {{0, 1}, {8, 1}, {16, 2}});
    const SheetLine lyrics = Line(U"Sing along with me now please");
    EXPECT_THAT(WrapPair(chords, lyrics, 14, 2), ElementsAre(Piece{0, 11}, Piece{11, 23}, Piece{23, 29}));

    // The lyrics' word at 10 lies under Am7 (9 to 11): the break goes before the chord's word.
    const SheetLine over = Line(U"G        Am7", {{0, 1}, {9, 3}});
    const SheetLine words = Line(U"abc defgh i jklmnop");
    for (const Piece& piece : WrapPair(over, words, 11, 2)) {
        EXPECT_FALSE(piece.from > 9 && piece.from < 12) << piece.from;
        EXPECT_FALSE(piece.to > 9 && piece.to < 12) << piece.to;
    }
    // Chords beyond the end of the lyrics break before a chord.
    const SheetLine tail =
        Line(U"G   C   D   Em  Am  F", {{0, 1}, {4, 1}, {8, 1}, {12, 2}, {16, 2}, {20, 1}});
    EXPECT_THAT(WrapPair(tail, Line(U"la la"), 10, 0), ElementsAre(Piece{0, 8}, Piece{8, 16}, Piece{16, 21}));
}

TEST(BookLayout, EverySongStartsOnANewPageUnlessPacked)
{
    const std::vector<SongSheet> songs{MakeSongSheet(Lines(2), "a"), MakeSongSheet(Lines(3), "b")};
    LayoutOptions options;
    options.diagrams = DiagramPlace::None;
    const BookLayout plain = LayOutBook(songs, SmallPage(), options);
    EXPECT_THAT(plain.songFirstPages, ElementsAre(0, 1));
    EXPECT_EQ(plain.pages.size(), 2u);

    options.pack = true;
    const BookLayout packed = LayOutBook(songs, SmallPage(), options);
    EXPECT_THAT(packed.songFirstPages, ElementsAre(0, 0));
    ASSERT_EQ(packed.pages.size(), 1u);
    const auto headers = Items(packed, ItemKind::Header, 0);
    ASSERT_EQ(headers.size(), 2u);
    // Below the first song's two rows (header 20, rows to 40) and the gap between songs.
    EXPECT_DOUBLE_EQ(headers[1]->y, 10 + 20 + 20 + 10);

    // A song that does not fit whole below the one before starts a page: it is never split.
    const std::vector<SongSheet> longer{MakeSongSheet(Lines(2), "a"), MakeSongSheet(Lines(8), "b")};
    const BookLayout moved = LayOutBook(longer, SmallPage(), options);
    EXPECT_THAT(moved.songFirstPages, ElementsAre(0, 1));
    EXPECT_EQ(Items(moved, ItemKind::Row, 0).size(), 2u);
    EXPECT_EQ(Items(moved, ItemKind::Row, 1).size(), 8u);
}

TEST(BookLayout, AHeaderOfSeveralLinesPushesTheSongDown)
{
    LayoutOptions options;
    options.diagrams = DiagramPlace::None;
    SongSheet song = MakeSongSheet(Lines(9), "x");
    // The header (15 + 5) and nine rows fit one page.
    const BookLayout one = LayOutBook(std::vector{song}, SmallPage(), options);
    ASSERT_EQ(one.pages.size(), 1u);
    EXPECT_DOUBLE_EQ(Items(one, ItemKind::Header, 0)[0]->height, 20);
    EXPECT_DOUBLE_EQ(Items(one, ItemKind::Row, 0)[0]->y, 30);
    // With three lines of values the header is 15 + 3 x 5 high, and the last row goes over.
    song.headerLines = 3;
    const BookLayout three = LayOutBook(std::vector{song}, SmallPage(), options);
    EXPECT_DOUBLE_EQ(Items(three, ItemKind::Header, 0)[0]->height, 30);
    EXPECT_DOUBLE_EQ(Items(three, ItemKind::Row, 0)[0]->y, 40);
    ASSERT_EQ(three.pages.size(), 2u);
    EXPECT_EQ(Items(three, ItemKind::Row, 0).size(), 8u);
    EXPECT_EQ(Items(three, ItemKind::Row, 1).size(), 1u);
}

TEST(BookLayout, AChordLineStaysWithItsLyricsAcrossAPageBreak)
{
    // Nine rows fit below the header: eight lines, then a chord line whose lyrics would be the tenth.
    std::string text = Lines(8);
    text += "G    C\r\nwords\r\nend\r\n";
    const SongSheet song = MakeSongSheet(text, "x");
    ASSERT_TRUE(song.lines[8].chordLine);
    LayoutOptions options;
    options.diagrams = DiagramPlace::None;
    const BookLayout book = LayOutBook(std::vector{song}, SmallPage(), options);
    ASSERT_EQ(book.pages.size(), 2u);
    EXPECT_EQ(PageOfRow(book, 7), 0);
    EXPECT_EQ(PageOfRow(book, 8), 1);
    EXPECT_EQ(PageOfRow(book, 9), 1);
    // The page starts with the chord line at the top.
    EXPECT_DOUBLE_EQ(Items(book, ItemKind::Row, 1)[0]->y, 10);

    // A wrapped line keeps its pieces together too, the later ones set in.
    const SongSheet wrapped = MakeSongSheet(Lines(8) + "one two three four five six seven\r\n", "x");
    const BookLayout moved = LayOutBook(std::vector{wrapped}, SmallPage(), options);
    const auto rows = Items(moved, ItemKind::Row, 1);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_DOUBLE_EQ(rows[0]->x, 10);
    EXPECT_DOUBLE_EQ(rows[1]->x, 10 + 4 * 10);
    EXPECT_DOUBLE_EQ(rows[2]->x, 10 + 4 * 10);
    EXPECT_EQ(rows[0]->to, rows[1]->from);
    EXPECT_EQ(rows[1]->to, rows[2]->from);
}

TEST(BookLayout, TwoColumnsFillOneThenTheOtherAndEvenOutTheLastPage)
{
    LayoutOptions options;
    options.diagrams = DiagramPlace::None;
    options.columns = 2;
    // Six short lines on the song's only page: three in each column.
    const BookLayout even = LayOutBook(std::vector{MakeSongSheet(Lines(6), "x")}, SmallPage(), options);
    const auto rows = Items(even, ItemKind::Row, 0);
    ASSERT_EQ(rows.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(rows[i]->x, i < 3 ? 10 : 10 + 80 + 20) << i;
        EXPECT_DOUBLE_EQ(rows[i]->y, 30 + 10 * (i % 3)) << i;
    }
    // Twenty lines: nine and nine on the first page, two on the second, one in each column.
    const BookLayout full = LayOutBook(std::vector{MakeSongSheet(Lines(20), "x")}, SmallPage(), options);
    ASSERT_EQ(full.pages.size(), 2u);
    EXPECT_EQ(Items(full, ItemKind::Row, 0).size(), 18u);
    const auto last = Items(full, ItemKind::Row, 1);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_DOUBLE_EQ(last[0]->y, 10);
    EXPECT_DOUBLE_EQ(last[1]->y, 10);
    EXPECT_NE(last[0]->x, last[1]->x);
    EXPECT_EQ(TextColumns(SmallPage(), options), 8);
}

TEST(BookLayout, ABlankLineNeverStartsAColumn)
{
    std::string text = Lines(9);
    text += "\r\nafter\r\n";
    LayoutOptions options;
    options.diagrams = DiagramPlace::None;
    const BookLayout book = LayOutBook(std::vector{MakeSongSheet(text, "x")}, SmallPage(), options);
    ASSERT_EQ(book.pages.size(), 2u);
    const auto rows = Items(book, ItemKind::Row, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->index, 10);
    EXPECT_DOUBLE_EQ(rows[0]->y, 10);
}

TEST(BookLayout, DiagramsAboveBesideOrBelowTheText)
{
    const SongSheet song = MakeSongSheet("Song\r\nG  C  D  Em  Am\r\nla la\r\n", "x");
    ASSERT_EQ(song.chords.size(), 5u);
    LayoutMetrics m = SmallPage();
    m.pageHeight = 400;
    const auto place = [&](DiagramPlace where) {
        LayoutOptions options;
        options.diagrams = where;
        return LayOutBook(std::vector{song}, m, options);
    };
    // Top: four diagrams to a row of 180 points, below the header, the text after them.
    const BookLayout top = place(DiagramPlace::Top);
    auto diagrams = Items(top, ItemKind::Diagram, 0);
    ASSERT_EQ(diagrams.size(), 5u);
    EXPECT_DOUBLE_EQ(diagrams[0]->y, 30);
    EXPECT_DOUBLE_EQ(diagrams[3]->x, 10 + 3 * 45);
    EXPECT_DOUBLE_EQ(diagrams[4]->y, 30 + 35);
    EXPECT_GE(Items(top, ItemKind::Row, 0)[0]->y, 30 + 70);
    // Bottom: after the text.
    const BookLayout bottom = place(DiagramPlace::Bottom);
    diagrams = Items(bottom, ItemKind::Diagram, 0);
    EXPECT_GE(diagrams[0]->y, Items(bottom, ItemKind::Row, 0).back()->y + 10);
    // Right: a strip of two beside the text, which keeps to its left.
    const BookLayout right = place(DiagramPlace::Right);
    diagrams = Items(right, ItemKind::Diagram, 0);
    EXPECT_DOUBLE_EQ(diagrams[0]->x, 190 - 85);
    EXPECT_DOUBLE_EQ(diagrams[1]->x, 190 - 40);
    EXPECT_DOUBLE_EQ(diagrams[2]->y, 30 + 35);
    EXPECT_DOUBLE_EQ(Items(right, ItemKind::Row, 0)[0]->y, 30);
    EXPECT_LE(Items(right, ItemKind::Row, 0)[0]->x + Items(right, ItemKind::Row, 0)[0]->width, 190 - 85);
    EXPECT_TRUE(Items(place(DiagramPlace::None), ItemKind::Diagram, 0).empty());
}

TEST(BookLayout, ContentsComeFirstAndNumberTheSongsPages)
{
    std::vector<SongSheet> songs;
    for (int s = 0; s < 12; ++s)
        songs.push_back(MakeSongSheet(Lines(s == 0 ? 15 : 1), "x"));
    LayoutOptions options;
    options.contents = true;
    options.diagrams = DiagramPlace::None;
    const BookLayout book = LayOutBook(songs, SmallPage(), options);
    // A heading and nine entries on the first page, three on the second.
    EXPECT_EQ(book.contentsPages, 2);
    EXPECT_EQ(Items(book, ItemKind::ContentsHeading, 0).size(), 1u);
    EXPECT_EQ(Items(book, ItemKind::ContentsEntry, 0).size(), 9u);
    EXPECT_EQ(Items(book, ItemKind::ContentsEntry, 1).size(), 3u);
    ASSERT_EQ(book.songFirstPages.size(), 12u);
    // The first song takes two pages.
    EXPECT_EQ(book.songFirstPages[0], 2);
    EXPECT_EQ(book.songFirstPages[1], 4);
    EXPECT_EQ(book.songFirstPages[11], 14);
    EXPECT_EQ(book.pages.size(), 15u);
}

} // namespace
} // namespace fw::songbook
