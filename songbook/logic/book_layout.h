#pragma once

#include "song_sheet.h"

#include <span>
#include <string>
#include <vector>

// What goes on which page of a songbook: the contents, each song's header, the rows of its text
// (long lines wrapped, a chord line kept with its lyric line, nothing of the two split across a
// page or column break) and its chord diagrams. Plain geometry in points from the page's top left
// corner; the painter measures the fonts and hands their sizes in.
namespace fw::songbook {

enum class DiagramPlace
{
    Top,    // a grid below the header, across the page
    Right,  // a strip beside the text, on every page of the song
    Bottom, // a grid after the text, across the page
    None,
};

struct LayoutOptions
{
    int columns = 1; // text columns: 1 or 2
    DiagramPlace diagrams = DiagramPlace::Top;
    bool pack = false;          // a song that fits whole below the one before goes on the same page
    bool contents = false;      // the book starts with a table of contents
    int hangingIndent = 4;      // columns by which the continuation of a wrapped line is set in
    int rightStripDiagrams = 2; // diagrams side by side in the strip of DiagramPlace::Right
};

// Sizes in points.
struct LayoutMetrics
{
    double pageWidth = 595;
    double pageHeight = 842;
    double marginLeft = 48;
    double marginRight = 48;
    double marginTop = 42;
    double marginBottom = 54; // the page number stands in it
    double charWidth = 6;     // one column of the song's font
    double lineHeight = 12;   // one row of the song's text
    double titleHeight = 22;  // the song's title in the header
    double infoHeight = 14;   // a line of the key, tuning, capo and tempo below it
    double headerGap = 8;     // below the header
    double diagramWidth = 70;
    double diagramHeight = 78;
    double diagramGap = 6;
    double columnGap = 18;
    double songGap = 24; // between songs that share a page
    double contentsHeadingHeight = 48;
    double contentsLineHeight = 16;
};

enum class ItemKind
{
    ContentsHeading, // the book's title and "Contents" on the first contents page
    ContentsEntry,   // index = the song
    Header,          // the song's title and its values
    Row,             // a piece of a body line: columns [from, to) of line `index`
    Diagram,         // the diagram of chord `index` of the song
};

struct PageItem
{
    ItemKind kind = ItemKind::Row;
    int song = -1;
    int index = 0;
    int from = 0;
    int to = 0;
    double x = 0; // left edge of the item (of column `from` for a row)
    double y = 0; // top edge
    double width = 0;
    double height = 0;

    bool operator==(const PageItem&) const = default;
};

struct Page
{
    std::vector<PageItem> items;
};

struct BookLayout
{
    std::vector<Page> pages;         // in order; page n (from 0) is numbered n + 1
    std::vector<int> songFirstPages; // per song, the index of the page on which it starts
    int contentsPages = 0;
};

// A wrapped line: pieces of columns [from, to), the first at column 0 of the text, every later one
// set in by the hanging indent.
struct Piece
{
    int from = 0;
    int to = 0;

    bool operator==(const Piece&) const = default;
};

// Where a line of `line.Columns()` columns breaks in a text `width` columns wide: before a word
// where one starts late enough, else at the width. A line that fits is one piece; a blank line too.
std::vector<Piece> WrapLine(const SheetLine& line, int width, int hangingIndent);

// The common breaks of a chord line and the lyric line below it, so that every chord stays above
// its syllable: before a word of the lyrics (or past their end) and never inside a chord.
std::vector<Piece> WrapPair(const SheetLine& chords, const SheetLine& lyrics, int width, int hangingIndent);

// The whole book. Without `pack` every song starts on a new page.
BookLayout LayOutBook(std::span<const SongSheet> songs, const LayoutMetrics& metrics,
                      const LayoutOptions& options);

// Text columns of a song's text area for these metrics and options.
int TextColumns(const LayoutMetrics& metrics, const LayoutOptions& options);

} // namespace fw::songbook
