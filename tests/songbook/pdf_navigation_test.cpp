#include "songbook/logic/pdf_navigation.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace fw::songbook {
namespace {

// A PDF of `pages` empty A4 pages laid out as Qt writes them: catalog 1, page tree 2, each page
// with its annotations in an array object of its own, a classic cross-reference table.
std::string MinimalPdf(int pages)
{
    std::map<int, std::string> objects;
    objects[1] = "<<\n/Type /Catalog\n/Pages 2 0 R\n>>";
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        const int page = 10 + 2 * p;
        kids += " " + std::to_string(page) + " 0 R";
        objects[page] = "<<\n/Type /Page\n/Parent 2 0 R\n/Annots " + std::to_string(page + 1) +
                        " 0 R\n/MediaBox [0 0 595.000000 842.000000]\n>>";
        objects[page + 1] = "[ ]";
    }
    objects[2] = "<<\n/Type /Pages\n/Kids [" + kids + " ]\n/Count " + std::to_string(pages) + "\n>>";
    objects[3] = "<<\n/Title (Book)\n>>";
    std::string pdf = "%PDF-1.4\n";
    const int size = 10 + 2 * pages;
    std::vector<std::size_t> offsets(size, 0);
    for (const auto& [number, body] : objects) {
        offsets[number] = pdf.size();
        pdf += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(size) + "\n";
    for (int n = 0; n < size; ++n) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 %c \n", offsets[n], offsets[n] != 0 ? 'n' : 'f');
        pdf += entry;
    }
    pdf += "trailer\n<<\n/Size " + std::to_string(size) + "\n/Info 3 0 R\n/Root 1 0 R\n>>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// The body of the last version of object `number`, found through the last cross-reference section.
std::string LastVersion(const std::string& pdf, int number)
{
    const std::string head = "\n" + std::to_string(number) + " 0 obj\n";
    const std::size_t at = pdf.rfind(head);
    if (at == std::string::npos)
        return {};
    const std::size_t end = pdf.find("endobj", at);
    return pdf.substr(at + head.size(), end - at - head.size());
}

TEST(PdfNavigation, AddsLinksAndAnOutlineAfterTheFilesOwnBytes)
{
    const std::string pdf = MinimalPdf(3);
    const std::vector<PdfLink> links{{0, {50, 100, 300, 116}, 2}, {0, {50, 116, 300, 132}, 1}};
    const std::vector<PdfOutlineEntry> outline{{"Contents", 0}, {"Amazing Grace", 1}, {"Été", 2}};
    const std::optional<std::string> out = AddPdfNavigation(pdf, links, outline);
    ASSERT_TRUE(out);
    ASSERT_GT(out->size(), pdf.size());
    EXPECT_EQ(out->substr(0, pdf.size()), pdf);

    // The links: new objects from /Size on, the page's annotations anew with both.
    EXPECT_NE(LastVersion(*out, 16).find("/Subtype /Link"), std::string::npos);
    EXPECT_NE(LastVersion(*out, 16).find("/Rect [50.00 726.00 300.00 742.00]"), std::string::npos);
    EXPECT_NE(LastVersion(*out, 16).find("/Dest [14 0 R /XYZ 0.00 842.00 0]"), std::string::npos);
    EXPECT_NE(LastVersion(*out, 17).find("/Dest [12 0 R"), std::string::npos);
    const std::string page = LastVersion(*out, 10);
    EXPECT_NE(page.find("/Annots [ 16 0 R 17 0 R ]"), std::string::npos) << page;
    EXPECT_EQ(page.find("/Annots 11 0 R"), std::string::npos) << page;
    EXPECT_NE(page.find("/MediaBox"), std::string::npos);

    // The outline: a root and three entries, chained, the catalog pointing at it.
    const std::string catalog = LastVersion(*out, 1);
    EXPECT_NE(catalog.find("/Outlines 18 0 R"), std::string::npos) << catalog;
    EXPECT_NE(catalog.find("/PageMode /UseOutlines"), std::string::npos);
    EXPECT_NE(catalog.find("/Pages 2 0 R"), std::string::npos);
    EXPECT_NE(LastVersion(*out, 18).find("/First 19 0 R\n/Last 21 0 R\n/Count 3"), std::string::npos);
    EXPECT_NE(LastVersion(*out, 20).find("/Title <FEFF0041006D0061007A0069006E0067002000470072006100630065>"),
              std::string::npos);
    EXPECT_NE(LastVersion(*out, 20).find("/Prev 19 0 R\n/Next 21 0 R"), std::string::npos);
    EXPECT_NE(LastVersion(*out, 21).find("<FEFF00C9007400E9>"), std::string::npos);

    // The new trailer chains to the old table and keeps the information.
    const std::size_t trailer = out->rfind("trailer");
    const std::string tail = out->substr(trailer);
    EXPECT_NE(tail.find("/Size 22"), std::string::npos) << tail;
    EXPECT_NE(tail.find("/Root 1 0 R"), std::string::npos);
    EXPECT_NE(tail.find("/Info 3 0 R"), std::string::npos);
    EXPECT_NE(tail.find("/Prev " + std::to_string(pdf.rfind("\nxref\n") + 1)), std::string::npos);
    // Every offset in the new table points at its object.
    const std::size_t xref = out->rfind("\nxref\n") + 1;
    EXPECT_NE(tail.find("startxref\n" + std::to_string(xref) + "\n%%EOF"), std::string::npos);
    std::size_t at = xref + 5;
    while (out->compare(at, 7, "trailer") != 0) {
        const std::size_t lineEnd = out->find('\n', at);
        const std::string header = out->substr(at, lineEnd - at);
        const int first = std::stoi(header);
        const int count = std::stoi(header.substr(header.find(' ')));
        at = lineEnd + 1;
        for (int i = 0; i < count; ++i, at += 20) {
            const std::size_t offset = std::stoul(out->substr(at, 10));
            EXPECT_EQ(out->compare(offset, std::to_string(first + i).size() + 6,
                                   std::to_string(first + i) + " 0 obj"),
                      0)
                << first + i;
        }
    }

    // The result is a PDF this reads again: a second update chains to the first.
    const std::optional<std::string> again =
        AddPdfNavigation(*out, {}, std::vector<PdfOutlineEntry>{{"One", 1}});
    ASSERT_TRUE(again);
    EXPECT_NE(again->substr(again->rfind("trailer")).find("/Prev " + std::to_string(xref)),
              std::string::npos);
}

TEST(PdfNavigation, RefusesWhatItCannotRead)
{
    const std::string pdf = MinimalPdf(2);
    const std::vector<PdfOutlineEntry> none;
    EXPECT_FALSE(AddPdfNavigation("", {}, none));
    EXPECT_FALSE(AddPdfNavigation("not a pdf at all", {}, none));
    EXPECT_FALSE(AddPdfNavigation(pdf.substr(0, pdf.size() / 2), {}, none));
    // A page the file does not have.
    EXPECT_FALSE(AddPdfNavigation(pdf, std::vector<PdfLink>{{0, {}, 2}}, none));
    EXPECT_FALSE(AddPdfNavigation(pdf, std::vector<PdfLink>{{-1, {}, 0}}, none));
    EXPECT_FALSE(AddPdfNavigation(pdf, {}, std::vector<PdfOutlineEntry>{{"x", 5}}));
    // A startxref that points elsewhere.
    std::string broken = pdf;
    broken.replace(broken.rfind("startxref\n") + 10, 1, "9");
    EXPECT_FALSE(AddPdfNavigation(broken, {}, std::vector<PdfOutlineEntry>{{"x", 0}}));
    // Nothing to add leaves the file as it was.
    EXPECT_EQ(AddPdfNavigation(pdf, {}, none), pdf);
}

} // namespace
} // namespace fw::songbook
