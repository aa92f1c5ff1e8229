// The songbook's sheet and page layout on any text, and the PDF reader of its navigation on any
// bytes. Checks that every line of the sheet is laid out whole, piece after piece within the line,
// each piece on a page, and that a chord line and its lyric line break at the same columns.
#include "songbook/logic/book_layout.h"
#include "songbook/logic/pdf_navigation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fw::songbook::SheetChoices choices;
    choices.capoAdvice = size % 5 == 0;
    if (size % 7 == 0)
        choices.tuning = *fw::ParseTuning("Open G");
    const fw::songbook::SongSheet sheet = fw::songbook::MakeSongSheet(text, "fuzz", choices);
    if (sheet.title.empty())
        std::abort();
    // The advice is a capo the advisor judges, and only with the advice.
    if (sheet.advisedCapo &&
        (!choices.capoAdvice || sheet.advisedCapo->capo < 0 || sheet.advisedCapo->capo > 9))
        std::abort();
    if (fw::songbook::HeaderValues(sheet).empty() ||
        fw::songbook::ShapesOf(sheet, choices.shapes).size() != sheet.chords.size())
        std::abort();
    for (const fw::songbook::SheetLine& line : sheet.lines)
        for (const fw::songbook::ChordSpan& chord : line.chords)
            if (chord.column < 0 || chord.width < 1 || chord.column + chord.width > line.Columns())
                std::abort();

    fw::songbook::LayoutMetrics metrics;
    fw::songbook::LayoutOptions options;
    options.columns = size % 2 == 0 ? 1 : 2;
    options.diagrams = static_cast<fw::songbook::DiagramPlace>(size % 4);
    const std::vector<fw::songbook::SongSheet> songs{sheet, sheet};
    options.pack = size % 3 == 0;
    const fw::songbook::BookLayout book = fw::songbook::LayOutBook(songs, metrics, options);
    for (int s = 0; s < 2; ++s) {
        // Per line, the pieces in order: each starts where the one before ended, the last at the end.
        std::map<int, int> reached;
        for (const fw::songbook::Page& page : book.pages) {
            for (const fw::songbook::PageItem& item : page.items) {
                if (item.song != s || item.kind != fw::songbook::ItemKind::Row)
                    continue;
                int& at = reached[item.index];
                if (item.from != at || item.to < item.from)
                    std::abort();
                at = item.to;
                if (item.y < metrics.marginTop - 1e-6 ||
                    item.y + item.height > metrics.pageHeight - metrics.marginBottom + 1e-6)
                    std::abort();
            }
        }
        for (std::size_t i = 0; i < sheet.lines.size(); ++i) {
            const auto found = reached.find(static_cast<int>(i));
            const int columns = sheet.lines[i].Columns();
            // A blank line at a column's top is left out; every other line is laid out whole.
            if (found == reached.end() ? !sheet.lines[i].Blank() : found->second < columns)
                std::abort();
        }
    }

    const std::vector<fw::songbook::PdfOutlineEntry> outline{{"x", 0}};
    if (const std::optional<std::string> out = fw::songbook::AddPdfNavigation(text, {}, outline))
        if (out->compare(0, text.size(), text) != 0)
            std::abort();
    return 0;
}
