/*
 * Turns measured song sheets into positioned page items: contents entries, headers, text rows and
 * chord diagrams. LayOutBook writes the contents pages first and then runs one SongFlow over the
 * songs, which appends to the same page vector and hands back the page and height where each song
 * ended. Inside a song, the text is wrapped into pieces, the pieces are grouped into blocks that
 * stay together, and the blocks are poured into the columns page by page. Fits decides how many
 * blocks a page takes and Place then repeats the same walk to write them, so the two must follow
 * identical rules. TextColumns repeats the width arithmetic of SongFlow and has to change along
 * with it.
 */
#include "book_layout.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace fw::songbook {
namespace {

// Sizes that differ by less than this are equal: sums of line heights are not exact.
constexpr double kSlack = 1e-6;

// A word starts where a blank is followed by something else, so column 0 and columns past the end
// never count. In "Hey Jude" only column 4 does.
bool IsWordStart(const SheetLine& line, int c)
{
    return c > 0 && c < line.Columns() && line.cells[c] != U' ' && line.cells[c - 1] == U' ';
}

// Strictly inside: a break just before a chord or just after it is allowed. A chord at column 10
// that is 4 wide bars columns 11 to 13, but not 10 or 14.
bool InsideChord(const SheetLine& line, int c)
{
    return std::any_of(line.chords.begin(), line.chords.end(),
                       [c](const ChordSpan& s) { return s.column < c && c < s.column + s.width; });
}

// Holds the hanging indent to half the width, so that continuation rows keep room for text: with a
// width of 5 and an indent of 4 it gives 2.
int IndentFor(int width, int hangingIndent)
{
    return std::clamp(hangingIndent, 0, std::max(0, width / 2));
}

// The pieces of `columns` columns, broken at the latest column that `good` accepts, else at the
// latest that `acceptable` accepts, else at the width.
template <typename Good, typename Acceptable>
std::vector<Piece> Wrap(int columns, int width, int hangingIndent, Good good, Acceptable acceptable)
{
    width = std::max(width, 1);
    const int indent = IndentFor(width, hangingIndent);
    std::vector<Piece> pieces;
    int from = 0;
    int room = width;
    // The first piece may use the full width, later ones lose the indent. With 100 columns, a
    // width of 40, an indent of 4 and no better break, the pieces are [0, 40), [40, 76) and [76,
    // 100).
    while (columns - from > room) {
        const int limit = from + room;
        int at = 0;
        // Searches backwards from the last column that still fits. Since c stays above from, every
        // piece has at least one column and the outer loop advances; it also means a found break
        // is never 0, so 0 can stand for "none yet".
        for (int c = limit; c > from && at == 0; --c)
            if (good(c))
                at = c;
        for (int c = limit; c > from && at == 0; --c)
            if (acceptable(c))
                at = c;
        // Reached when a single chord covers the whole room, so that not even the second test
        // finds a break; the chord is then cut at the width.
        if (at == 0)
            at = limit;
        pieces.push_back({from, at});
        from = at;
        room = std::max(1, width - indent);
    }
    // The rest always makes a piece, so a line of no columns still yields {0, 0} and keeps its row
    // on the page.
    pieces.push_back({from, columns});
    return pieces;
}

// One printed row: a piece of the song's line with the index `line`. The two rows of a chord and
// lyric pair carry the same piece, which keeps the chords above their syllables.
struct RowRef
{
    int line;
    Piece piece;
    bool continued; // set in by the hanging indent
};

// Rows that stay together in one column: a line with its wrapped pieces, or a chord line and its
// lyric line.
struct Block
{
    std::vector<RowRef> rows;
    bool blank = false;
};

// Lays out one song per call of Lay and serves the whole book. It keeps references to the metrics,
// the options and the page vector, so these must outlive it; the song index set by Lay marks the
// diagrams and rows added after it.
class SongFlow
{
public:
    SongFlow(const LayoutMetrics& m, const LayoutOptions& o, std::vector<Page>& pages)
        : m_m(m), m_o(o), m_pages(pages)
    {}

    // Lays out song `s` from (page, y) on; returns where it ends.
    std::pair<int, double> Lay(const SongSheet& song, int s, int page, double y)
    {
        m_song = s;
        // Room for at least one line of values is kept even when the song has none, so the text
        // never moves up against the title.
        const double header = m_m.titleHeight + m_m.infoHeight * std::max(1, song.headerLines);
        Add(page, {ItemKind::Header, s, 0, 0, 0, Left(), y, ContentWidth(), header});
        y += header + m_m.headerGap;
        const int chordCount = static_cast<int>(song.chords.size());
        if (m_o.diagrams == DiagramPlace::Top && chordCount > 0)
            std::tie(page, y) = Grid(chordCount, page, y);

        // The strip starts level with the text, on the page where the text starts, so both values
        // are saved before Text moves them on.
        const int textPage = page;
        const double textTop = y;
        std::tie(page, y) = Text(song, page, y);
        // Text and strip run side by side and may end on different pages. The song ends at the
        // later of the two, otherwise a packed song could be laid over the remaining diagrams.
        if (m_o.diagrams == DiagramPlace::Right && chordCount > 0) {
            const auto [stripPage, stripY] = Strip(chordCount, textPage, textTop);
            if (stripPage > page || (stripPage == page && stripY > y))
                std::tie(page, y) = std::pair(stripPage, stripY);
        }
        if (m_o.diagrams == DiagramPlace::Bottom && chordCount > 0)
            std::tie(page, y) = Grid(chordCount, page, y + m_m.headerGap);
        return {page, y};
    }

private:
    double Left() const { return m_m.marginLeft; }
    double ContentWidth() const { return m_m.pageWidth - m_m.marginLeft - m_m.marginRight; }
    double Top() const { return m_m.marginTop; }
    double Bottom() const { return m_m.pageHeight - m_m.marginBottom; }
    // k diagrams have k - 1 gaps between them: two of 70 with a gap of 6 take 146 points.
    double StripWidth() const
    {
        const int k = std::max(1, m_o.rightStripDiagrams);
        return k * m_m.diagramWidth + (k - 1) * m_m.diagramGap;
    }
    double TextAreaWidth() const
    {
        return m_o.diagrams == DiagramPlace::Right ? ContentWidth() - StripWidth() - m_m.columnGap
                                                   : ContentWidth();
    }
    int Columns() const { return std::clamp(m_o.columns, 1, 2); }
    // The gaps between columns come off before the division. With the default sizes and no strip,
    // two columns get (499 - 18) / 2 = 240.5 points each.
    double ColumnWidth() const { return (TextAreaWidth() - (Columns() - 1) * m_m.columnGap) / Columns(); }

    // Adds empty pages up to the one asked for, so callers may simply count the page up. The
    // reference is good only until the next page is added, because the vector may move its pages.
    Page& PageAt(int page)
    {
        while (static_cast<int>(m_pages.size()) <= page)
            m_pages.emplace_back();
        return m_pages[page];
    }
    void Add(int page, PageItem item) { PageAt(page).items.push_back(item); }

    // Rows of diagrams across the content width.
    std::pair<int, double> Grid(int count, int page, double y)
    {
        // n diagrams need n widths and n - 1 gaps, so one gap is added to the content width before
        // dividing. By default (499 + 6) / 76 gives 6 in a row.
        const int perRow = std::max(1, static_cast<int>(std::floor((ContentWidth() + m_m.diagramGap) /
                                                                   (m_m.diagramWidth + m_m.diagramGap))));
        for (int first = 0; first < count; first += perRow) {
            // The second test keeps a diagram taller than the page from leaving an empty page
            // behind: at the top of a page it is placed anyway.
            if (y + m_m.diagramHeight > Bottom() && y > Top()) {
                ++page;
                y = Top();
            }
            for (int k = first; k < std::min(count, first + perRow); ++k)
                Add(page, {ItemKind::Diagram, m_song, k, 0, 0,
                           Left() + (k - first) * (m_m.diagramWidth + m_m.diagramGap), y, m_m.diagramWidth,
                           m_m.diagramHeight});
            y += m_m.diagramHeight + m_m.diagramGap;
        }
        return {page, y};
    }

    // The strip at the right: rows beside the text from (page, y) on, and on the pages after.
    std::pair<int, double> Strip(int count, int page, double y)
    {
        const int perRow = std::max(1, m_o.rightStripDiagrams);
        const double left = Left() + ContentWidth() - StripWidth();
        for (int first = 0; first < count; first += perRow) {
            if (y + m_m.diagramHeight > Bottom() && y > Top()) {
                ++page;
                y = Top();
            }
            for (int k = first; k < std::min(count, first + perRow); ++k)
                Add(page, {ItemKind::Diagram, m_song, k, 0, 0,
                           left + (k - first) * (m_m.diagramWidth + m_m.diagramGap), y, m_m.diagramWidth,
                           m_m.diagramHeight});
            y += m_m.diagramHeight + m_m.diagramGap;
        }
        return {page, y};
    }

    // Groups the wrapped rows into the units that Fits and Place move as a whole. Widths are
    // counted in whole characters; the tiny addition keeps a quotient such as 39.9999999999 from
    // losing a column.
    std::vector<Block> Blocks(const SongSheet& song) const
    {
        const int width = std::max(1, static_cast<int>(std::floor(ColumnWidth() / m_m.charWidth + 1e-9)));
        const int pageRows = std::max(1, static_cast<int>(std::floor((Bottom() - Top()) / m_m.lineHeight)));
        std::vector<Block> blocks;
        const auto& lines = song.lines;
        for (std::size_t i = 0; i < lines.size();) {
            Block block;
            block.blank = lines[i].Blank();
            // A chord line is paired only with a line directly below it that has text and is not a
            // chord line itself. Two chord lines in a row, or a chord line above a blank, are
            // wrapped on their own.
            const bool pair = lines[i].chordLine && i + 1 < lines.size() && !lines[i + 1].Blank() &&
                              !lines[i + 1].chordLine;
            if (pair) {
                for (const Piece& piece : WrapPair(lines[i], lines[i + 1], width, m_o.hangingIndent)) {
                    // Read before the two rows are added: afterwards the block is no longer empty,
                    // and the first lyric row would be indented while its chord row is not.
                    const bool continued = !block.rows.empty();
                    block.rows.push_back({static_cast<int>(i), piece, continued});
                    block.rows.push_back({static_cast<int>(i + 1), piece, continued});
                }
                i += 2;
            } else {
                for (const Piece& piece : WrapLine(lines[i], width, m_o.hangingIndent))
                    block.rows.push_back({static_cast<int>(i), piece, !block.rows.empty()});
                i += 1;
            }
            // A block taller than a page cannot stay together.
            if (static_cast<int>(block.rows.size()) > pageRows) {
                for (const RowRef& row : block.rows)
                    blocks.push_back({{row}, false});
            } else {
                blocks.push_back(std::move(block));
            }
        }
        return blocks;
    }

    double Height(const Block& block) const
    {
        return static_cast<double>(block.rows.size()) * m_m.lineHeight;
    }

    // Whether blocks [from, end) fill at most `columns` columns of `height`, each starting with a
    // block that is not blank; `stop` receives the first block that did not fit.
    bool Fits(const std::vector<Block>& blocks, std::size_t from, double height, std::size_t& stop) const
    {
        int column = 0;
        double used = 0;
        for (std::size_t b = from; b < blocks.size(); ++b) {
            const Block& block = blocks[b];
            // Blank lines at the top of a column are dropped, so a verse gap that falls on a break
            // leaves no hole there.
            if (used == 0 && block.blank)
                continue;
            // With one column of 36 points and blocks of 24, the first block fits, the second
            // would reach 48, and stop becomes 1. With two columns the second block opens the
            // other column and stop becomes 2.
            if (used + Height(block) > height + kSlack) {
                if (++column >= Columns()) {
                    stop = b;
                    return false;
                }
                used = 0;
                if (block.blank)
                    continue;
                // A block higher than a whole column fits in none. This matters while Text tries
                // small heights to even out the columns.
                if (Height(block) > height + kSlack) {
                    stop = b;
                    return false;
                }
            }
            used += Height(block);
        }
        stop = blocks.size();
        return true;
    }

    // Places blocks [from, stop) in the columns of `height` from `top` on `page`; returns the
    // lowest edge of the text.
    double Place(const std::vector<Block>& blocks, std::size_t from, std::size_t stop, int page, double top,
                 double height)
    {
        // The same walk as in Fits, without its checks: stop must come from Fits for the same from
        // and height, or rows would land beyond the last column.
        int column = 0;
        double used = 0;
        double lowest = top;
        const double indent =
            IndentFor(static_cast<int>(std::floor(ColumnWidth() / m_m.charWidth + 1e-9)), m_o.hangingIndent) *
            m_m.charWidth;
        for (std::size_t b = from; b < stop; ++b) {
            const Block& block = blocks[b];
            if (used == 0 && block.blank)
                continue;
            if (used + Height(block) > height + kSlack) {
                ++column;
                used = 0;
                if (block.blank)
                    continue;
            }
            const double left = Left() + column * (ColumnWidth() + m_m.columnGap);
            for (const RowRef& row : block.rows) {
                Add(page, {ItemKind::Row, m_song, row.line, row.piece.from, row.piece.to,
                           left + (row.continued ? indent : 0), top + used, ColumnWidth(), m_m.lineHeight});
                used += m_m.lineHeight;
            }
            // Columns can end at different heights, and what follows the text must clear the
            // longest.
            lowest = std::max(lowest, top + used);
        }
        return lowest;
    }

    // Each pass of the loop fills one page. Only the first starts below the header or the
    // diagrams; later ones start at the top margin. A song without lines returns the position it
    // was given.
    std::pair<int, double> Text(const SongSheet& song, int page, double top)
    {
        const std::vector<Block> blocks = Blocks(song);
        std::size_t from = 0;
        double end = top;
        while (from < blocks.size()) {
            const double room = Bottom() - top;
            std::size_t stop = from;
            if (Fits(blocks, from, room, stop)) {
                // The song ends on this page: its columns as even as the blocks allow.
                double low = 0;
                double high = room;
                if (Columns() > 1) {
                    // Halves the range between a height that is too small and one that fits. The
                    // value used is high, which passed Fits at every step. Ten rows of 12 points
                    // in two columns settle at about 60, five rows in each column, instead of
                    // filling the first column.
                    for (int i = 0; i < 24; ++i) {
                        const double mid = (low + high) / 2;
                        std::size_t ignored = 0;
                        (Fits(blocks, from, mid, ignored) ? high : low) = mid;
                    }
                }
                return {page, Place(blocks, from, blocks.size(), page, top, high)};
            }
            // When not even the first block fits in the room left under a header, nothing is
            // placed here and the text begins on the next page.
            if (stop > from)
                end = Place(blocks, from, stop, page, top, room);
            from = stop;
            ++page;
            top = Top();
            end = top;
        }
        return {page, end};
    }

    const LayoutMetrics& m_m;
    const LayoutOptions& m_o;
    std::vector<Page>& m_pages;
    int m_song = -1;
};

} // namespace

// Prefers a break before a word, then takes one anywhere outside a chord, which splits an overlong
// word but keeps chords whole.
std::vector<Piece> WrapLine(const SheetLine& line, int width, int hangingIndent)
{
    return Wrap(
        line.Columns(), width, hangingIndent,
        [&](int c) { return IsWordStart(line, c) && !InsideChord(line, c); },
        [&](int c) { return !InsideChord(line, c); });
}

std::vector<Piece> WrapPair(const SheetLine& chords, const SheetLine& lyrics, int width, int hangingIndent)
{
    // The longer of the two lines counts, so chords that run on past the lyrics are wrapped as
    // well. The pieces may therefore reach beyond the end of the shorter line.
    const int columns = std::max(chords.Columns(), lyrics.Columns());
    const auto free = [&](int c) { return !InsideChord(chords, c) && !InsideChord(lyrics, c); };
    return Wrap(
        columns, width, hangingIndent,
        [&](int c) {
            if (!free(c))
                return false;
            // Over the lyrics only their words decide; a chord that starts in the middle of a word
            // is no good place to break, as the syllables would be torn apart.
            if (c < lyrics.Columns())
                return IsWordStart(lyrics, c);
            // Past the lyrics: before a chord, or in the blanks after the last one.
            return IsWordStart(chords, c) || c >= chords.Columns();
        },
        free);
}

// Gives the width at which SongFlow wraps, without laying anything out. With the default sizes
// that is 83 characters for one column, 40 for each of two, and 55 beside a strip of two diagrams.
int TextColumns(const LayoutMetrics& metrics, const LayoutOptions& options)
{
    const double content = metrics.pageWidth - metrics.marginLeft - metrics.marginRight;
    const int k = std::max(1, options.rightStripDiagrams);
    const double strip = k * metrics.diagramWidth + (k - 1) * metrics.diagramGap;
    const double area =
        options.diagrams == DiagramPlace::Right ? content - strip - metrics.columnGap : content;
    const int columns = std::clamp(options.columns, 1, 2);
    const double width = (area - (columns - 1) * metrics.columnGap) / columns;
    return std::max(1, static_cast<int>(std::floor(width / metrics.charWidth + 1e-9)));
}

BookLayout LayOutBook(std::span<const SongSheet> songs, const LayoutMetrics& metrics,
                      const LayoutOptions& options)
{
    BookLayout book;
    const double top = metrics.marginTop;
    const double bottom = metrics.pageHeight - metrics.marginBottom;
    const double width = metrics.pageWidth - metrics.marginLeft - metrics.marginRight;
    if (options.contents && !songs.empty()) {
        double y = top;
        book.pages.emplace_back();
        book.pages.back().items.push_back({ItemKind::ContentsHeading, -1, 0, 0, 0, metrics.marginLeft, y,
                                           width, metrics.contentsHeadingHeight});
        y += metrics.contentsHeadingHeight;
        for (int s = 0; s < static_cast<int>(songs.size()); ++s) {
            // With the default sizes the first contents page holds 43 entries below its heading
            // and each later one up to 46.
            if (y + metrics.contentsLineHeight > bottom + 1e-6) {
                book.pages.emplace_back();
                y = top;
            }
            book.pages.back().items.push_back({ItemKind::ContentsEntry, s, s, 0, 0, metrics.marginLeft, y,
                                               width, metrics.contentsLineHeight});
            y += metrics.contentsLineHeight;
        }
        book.contentsPages = static_cast<int>(book.pages.size());
    }

    SongFlow flow(metrics, options, book.pages);
    // No song has been placed yet. The test for packing relies on this to keep the first song off
    // the last contents page.
    int page = -1;
    double y = top;
    for (int s = 0; s < static_cast<int>(songs.size()); ++s) {
        if (options.pack && page >= 0) {
            // Tried below the song before; kept only when it ends on that page.
            const std::size_t pageCount = book.pages.size();
            // Lay only appends, pages at the end of the book and items at the end of a page. These
            // two counts are therefore enough to take a failed attempt back by cutting both
            // vectors to their old lengths.
            const std::size_t itemCount = book.pages[page].items.size();
            const auto [endPage, endY] = flow.Lay(songs[s], s, page, y + metrics.songGap);
            if (endPage == page) {
                book.songFirstPages.push_back(page);
                y = endY;
                continue;
            }
            book.pages.resize(pageCount);
            book.pages[page].items.resize(itemCount);
        }
        // The page count is read after a failed attempt was undone, so the song gets the page
        // right behind the last one kept.
        page = static_cast<int>(book.pages.size());
        book.pages.emplace_back();
        book.songFirstPages.push_back(page);
        std::tie(page, y) = flow.Lay(songs[s], s, page, top);
    }
    return book;
}

} // namespace fw::songbook
