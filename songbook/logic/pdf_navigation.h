#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Links between the pages of a PDF file and its outline (the bookmarks a viewer lists beside the
// pages), added to a finished file as an incremental update: the file's bytes stay as they were,
// and new objects, a cross-reference section and a trailer follow them. Plain logic on bytes.
namespace fw::songbook {

// A rectangle in points from the page's top left corner, y growing down (as the page was painted).
struct PdfArea
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// A click on `area` of page `page` (from 0) goes to the top of page `target`.
struct PdfLink
{
    int page = 0;
    PdfArea area;
    int target = 0;
};

// An outline entry: its title (UTF-8) and the page it goes to, from 0.
struct PdfOutlineEntry
{
    std::string title;
    int page = 0;
};

// The PDF with the links and the outline added; a viewer opens it with the outline shown. None
// when the bytes are not a PDF this reads (a classic cross-reference table, a page tree whose
// pages it finds) or a link or entry names a page the file does not have. Never changes a byte of
// the file it was given.
std::optional<std::string> AddPdfNavigation(std::string_view pdf, std::span<const PdfLink> links,
                                            std::span<const PdfOutlineEntry> outline);

} // namespace fw::songbook
