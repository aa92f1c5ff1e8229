/*
 * Adds clickable links and an outline to a finished PDF without touching its existing bytes.
 * PdfReader follows the cross-reference sections from the end of the file, finds the objects and
 * collects the pages in order. AddPdfNavigation then builds the new objects and new versions of
 * the pages and the catalog, and appends them with a cross-reference section of their own that
 * points back to the old one. Anything the reader cannot make sense of ends in an empty result
 * instead of a half-edited file.
 */
#include "pdf_navigation.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <vector>

namespace fw::songbook {
namespace {

bool IsPdfSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// White space counts too, so a token ends at whichever comes first.
bool IsDelimiter(char c)
{
    return IsPdfSpace(c) || c == '/' || c == '[' || c == ']' || c == '<' || c == '>' || c == '(' || c == ')';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsPdfSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsPdfSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::size_t SkipSpace(std::string_view text, std::size_t at)
{
    while (at < text.size() && IsPdfSpace(text[at]))
        ++at;
    return at;
}

// A non-negative whole number at `at` (after white space); `at` moves past it.
std::optional<long long> ReadNumber(std::string_view text, std::size_t& at)
{
    // On failure `at` may already have moved past the white space, so a caller that wants to try
    // something else must keep its own copy.
    at = SkipSpace(text, at);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc() || value < 0)
        return std::nullopt;
    at = static_cast<std::size_t>(end - text.data());
    return value;
}

// A real number (PDF writes them without exponents).
std::optional<double> ReadReal(std::string_view text, std::size_t& at)
{
    at = SkipSpace(text, at);
    std::size_t end = at;
    while (end < text.size() && !IsDelimiter(text[end]))
        ++end;
    // strtod needs a terminated string, which a view into the file is not, hence the copy. The
    // whole token has to be used up: "595.28" is read, "12abc" is refused.
    const std::string token(text.substr(at, end - at));
    if (token.empty())
        return std::nullopt;
    char* stop = nullptr;
    const double value = std::strtod(token.c_str(), &stop);
    if (stop != token.c_str() + token.size())
        return std::nullopt;
    at = end;
    return value;
}

// The position just after the key `/Name` in a dictionary's text (a whole name, not a prefix).
std::optional<std::size_t> FindKey(std::string_view dictionary, std::string_view key)
{
    for (std::size_t at = dictionary.find(key); at != std::string_view::npos;
         at = dictionary.find(key, at + 1)) {
        const std::size_t end = at + key.size();
        // What follows must end the name: a search for "/Page" passes over "/Pages 2 0 R" and goes
        // on behind it.
        if (end >= dictionary.size() || IsDelimiter(dictionary[end]))
            return end;
    }
    return std::nullopt;
}

// "N G R" at `at`: the object number.
std::optional<long long> ReadReference(std::string_view text, std::size_t& at)
{
    // The generation is read to check the form and then dropped: "12 0 R" gives 12. `at` ends
    // behind the R on success and may stop halfway otherwise.
    const std::optional<long long> number = ReadNumber(text, at);
    if (!number || !ReadNumber(text, at))
        return std::nullopt;
    at = SkipSpace(text, at);
    if (at >= text.size() || text[at] != 'R')
        return std::nullopt;
    ++at;
    return number;
}

// A missing key and a value that is no reference give the same empty result.
std::optional<long long> ReferenceOfKey(std::string_view dictionary, std::string_view key)
{
    std::optional<std::size_t> at = FindKey(dictionary, key);
    if (!at)
        return std::nullopt;
    return ReadReference(dictionary, *at);
}

// The references of an array "[ a 0 R b 0 R ]" that starts at `at`.
std::optional<std::vector<long long>> ReadReferenceArray(std::string_view text, std::size_t at)
{
    at = SkipSpace(text, at);
    if (at >= text.size() || text[at] != '[')
        return std::nullopt;
    ++at;
    std::vector<long long> references;
    // Accepts references only; a dictionary written directly into the array makes the whole read
    // fail. "[ ]" gives an empty list, which is not a failure.
    while (true) {
        at = SkipSpace(text, at);
        if (at >= text.size())
            return std::nullopt;
        if (text[at] == ']')
            return references;
        const std::optional<long long> reference = ReadReference(text, at);
        if (!reference)
            return std::nullopt;
        references.push_back(*reference);
    }
}

// Where a dictionary value that starts at `at` ends: a reference, an array, a name or a number.
std::size_t ValueEnd(std::string_view text, std::size_t at)
{
    at = SkipSpace(text, at);
    if (at < text.size() && text[at] == '[') {
        const std::size_t close = text.find(']', at);
        return close == std::string_view::npos ? text.size() : close + 1;
    }
    // A reference is tried before a plain number, because "5 0 R" would otherwise end after the 5.
    // The probe keeps `at` in place when the attempt fails.
    std::size_t probe = at;
    if (ReadReference(text, probe))
        return probe;
    // Starts one character on, so the slash that opens a name does not end it at once.
    std::size_t end = at + 1;
    while (end < text.size() && !IsDelimiter(text[end]))
        ++end;
    return end;
}

// Finds objects in the PDF by their numbers. It copies none of the file: the trailer, the catalog
// and the object texts are views into the caller's bytes, which must outlive the reader. The
// accessors are meaningful only after Read has returned true.
class PdfReader
{
public:
    explicit PdfReader(std::string_view pdf) : m_pdf(pdf) {}

    bool Read()
    {
        // The last one in the file counts, since every update appends its own behind the earlier
        // ones.
        const std::size_t startxref = m_pdf.rfind("startxref");
        if (startxref == std::string_view::npos)
            return false;
        std::size_t at = startxref + 9;
        const std::optional<long long> xref = ReadNumber(m_pdf, at);
        if (!xref)
            return false;
        m_xref = static_cast<std::size_t>(*xref);
        // The newest section first; an earlier one (/Prev) only adds objects it does not name.
        std::optional<long long> section = *xref;
        // The limit ends a chain of /Prev entries that leads back to itself. Only the trailer of
        // the newest section is kept; those of older ones serve to find the next section.
        for (int count = 0; section; ++count) {
            std::string_view trailer;
            if (count > 64 || !ReadSection(static_cast<std::size_t>(*section), trailer))
                return false;
            if (count == 0)
                m_trailer = trailer;
            section = std::nullopt;
            // No /Prev ends the loop normally, while one without a readable number fails the whole
            // read, as objects would be missing.
            if (std::optional<std::size_t> prev = FindKey(trailer, "/Prev"))
                if (!(section = ReadNumber(trailer, *prev)))
                    return false;
        }
        std::size_t sizeAt = FindKey(m_trailer, "/Size").value_or(std::string_view::npos);
        const std::optional<long long> size =
            sizeAt == std::string_view::npos ? std::nullopt : ReadNumber(m_trailer, sizeAt);
        const std::optional<long long> root = ReferenceOfKey(m_trailer, "/Root");
        if (!size || !root)
            return false;
        m_size = *size;
        m_root = *root;
        const std::optional<std::string_view> catalog = Object(m_root);
        if (!catalog)
            return false;
        m_catalog = *catalog;
        const std::optional<long long> pages = ReferenceOfKey(m_catalog, "/Pages");
        return pages && CollectPages(*pages, 0);
    }

    // The text between "N G obj" and "endobj".
    std::optional<std::string_view> Object(long long number) const
    {
        const auto found = m_offsets.find(number);
        // Free objects are caught here as well, since their stored offset lies beyond any file.
        if (found == m_offsets.end() || found->second >= m_pdf.size())
            return std::nullopt;
        std::size_t at = found->second;
        const std::optional<long long> read = ReadNumber(m_pdf, at);
        // The number found at the offset must be the one asked for, which catches a table whose
        // offsets do not match the file.
        if (!read || *read != number || !ReadNumber(m_pdf, at))
            return std::nullopt;
        at = SkipSpace(m_pdf, at);
        if (m_pdf.substr(at, 3) != "obj")
            return std::nullopt;
        at += 3;
        const std::size_t end = m_pdf.find("endobj", at);
        if (end == std::string_view::npos)
            return std::nullopt;
        return m_pdf.substr(at, end - at);
    }

    std::size_t Xref() const { return m_xref; }
    long long Size() const { return m_size; }
    long long Root() const { return m_root; }
    std::string_view Catalog() const { return m_catalog; }
    std::string_view Trailer() const { return m_trailer; }
    const std::vector<long long>& Pages() const { return m_pages; }

private:
    // One cross-reference section at `offset` and the trailer after it.
    bool ReadSection(std::size_t offset, std::string_view& trailer)
    {
        // Only the plain table form is read; a file that keeps its cross-references in a stream
        // fails here. The size is tested first because substr throws on a start beyond the end.
        if (offset >= m_pdf.size() || m_pdf.substr(offset, 4) != "xref")
            return false;
        std::size_t at = offset + 4;
        while (true) {
            at = SkipSpace(m_pdf, at);
            if (m_pdf.substr(at, 7) == "trailer")
                break;
            // A subsection begins with its first object number and a count: "0 6" is followed by
            // the entries of objects 0 to 5.
            const std::optional<long long> first = ReadNumber(m_pdf, at);
            const std::optional<long long> count = ReadNumber(m_pdf, at);
            if (!first || !count)
                return false;
            for (long long i = 0; i < *count; ++i) {
                const std::optional<long long> entry = ReadNumber(m_pdf, at);
                const std::optional<long long> generation = ReadNumber(m_pdf, at);
                at = SkipSpace(m_pdf, at);
                if (!entry || !generation || at >= m_pdf.size())
                    return false;
                // A free entry in a newer section hides the object of an older one too.
                m_offsets.emplace(*first + i, m_pdf[at] == 'n' ? static_cast<std::size_t>(*entry) : kFree);
                ++at;
            }
        }
        const std::size_t end = m_pdf.find("startxref", at);
        if (end == std::string_view::npos)
            return false;
        // The trailer's text runs from behind the word itself, 7 characters long, to the startxref
        // that follows.
        trailer = m_pdf.substr(at + 7, end - at - 7);
        return true;
    }

    static constexpr std::size_t kFree = std::string_view::npos;

    // Walks the page tree depth first and in the order of the children, so the index in m_pages is
    // the page's place in the document. A node without /Kids is taken as a page. The depth limit
    // stops a tree that contains itself.
    bool CollectPages(long long node, int depth)
    {
        const std::optional<std::string_view> body = Object(node);
        if (!body || depth > 32)
            return false;
        const std::optional<std::size_t> kids = FindKey(*body, "/Kids");
        if (!kids) {
            m_pages.push_back(node);
            return true;
        }
        const std::optional<std::vector<long long>> children = ReadReferenceArray(*body, *kids);
        if (!children)
            return false;
        for (long long child : *children)
            if (!CollectPages(child, depth + 1))
                return false;
        return true;
    }

    std::string_view m_pdf;
    std::map<long long, std::size_t> m_offsets;
    std::size_t m_xref = 0;
    std::string_view m_trailer;
    long long m_size = 0;
    long long m_root = 0;
    std::string_view m_catalog;
    std::vector<long long> m_pages;
};

// A text as a PDF text string: UTF-16 (big-endian, with a byte order mark) in hexadecimal.
std::string TextString(std::string_view utf8)
{
    // Decodes the UTF-8 into code points first and writes UTF-16 units after. The bytes C3 A9
    // become 3 << 6 | 0x29 = 0xE9, and the result is <FEFF00E9>.
    std::u32string code;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        char32_t c = length == 1 ? byte : byte & (0x3F >> (length - 1));
        std::size_t j = 1;
        for (; j < length && i + j < utf8.size() && (static_cast<unsigned char>(utf8[i + j]) & 0xC0) == 0x80;
             ++j)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + j]) & 0x3F);
        // A sequence cut short by the end or by a byte that does not continue it becomes the
        // replacement character. Only the bytes used are skipped, so reading resumes at the one
        // that broke it.
        code.push_back(j == length ? c : U'\uFFFD');
        i += j;
    }
    std::string hex = "<FEFF";
    char unit[8];
    for (char32_t c : code) {
        // Code points above FFFF take two units: U+1F3B8 less 0x10000 is 0xF3B8, which gives D83C
        // and DFB8.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            const char32_t v = c - 0x10000;
            std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(0xD800 + (v >> 10)));
            hex += unit;
            std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        } else {
            std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c > 0xFFFF ? 0xFFFD : c));
        }
        hex += unit;
    }
    return hex + ">";
}

std::string Real(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A page's rectangle in PDF coordinates, where y grows upwards, so top is the larger value. The
// members are filled in the order in which the file lists them.
struct MediaBox
{
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
};

// Reads only the page's own entry; one inherited from a parent node is not looked up and counts as
// missing.
std::optional<MediaBox> MediaBoxOf(std::string_view page)
{
    std::optional<std::size_t> at = FindKey(page, "/MediaBox");
    if (!at)
        return std::nullopt;
    std::size_t p = SkipSpace(page, *at);
    if (p >= page.size() || page[p] != '[')
        return std::nullopt;
    ++p;
    MediaBox box;
    for (double* value : {&box.left, &box.bottom, &box.right, &box.top}) {
        const std::optional<double> read = ReadReal(page, p);
        if (!read)
            return std::nullopt;
        *value = *read;
    }
    return box;
}

std::string Reference(long long number)
{
    return std::to_string(number) + " 0 R";
}

// A dictionary's text "<< ... >>" with an entry removed and entries added before its end.
std::optional<std::string> EditDictionary(std::string_view dictionary, std::string_view removeKey,
                                          const std::string& add)
{
    std::string text(dictionary);
    if (!removeKey.empty()) {
        // FindKey gives the position behind the key, so its length is taken off to remove key and
        // value together. A key that is not there is no error.
        if (const std::optional<std::size_t> after = FindKey(text, removeKey)) {
            const std::size_t start = *after - removeKey.size();
            text.erase(start, ValueEnd(text, *after) - start);
        }
    }
    // The last ">>" closes the outer dictionary; those of nested ones come before it.
    const std::size_t close = text.rfind(">>");
    if (close == std::string::npos || text.find("<<") == std::string::npos)
        return std::nullopt;
    text.insert(close, add + "\n");
    return text;
}

} // namespace

std::optional<std::string> AddPdfNavigation(std::string_view pdf, std::span<const PdfLink> links,
                                            std::span<const PdfOutlineEntry> outline)
{
    PdfReader reader(pdf);
    if (!reader.Read())
        return std::nullopt;
    const std::vector<long long>& pages = reader.Pages();
    const auto pageCount = static_cast<int>(pages.size());
    std::vector<MediaBox> boxes;
    for (long long page : pages) {
        const std::optional<std::string_view> body = reader.Object(page);
        const std::optional<MediaBox> box = body ? MediaBoxOf(*body) : std::nullopt;
        if (!box)
            return std::nullopt;
        boxes.push_back(*box);
    }
    // All page indexes are checked before anything is built, so the code below can index pages and
    // boxes directly.
    const auto validPage = [&](int page) { return page >= 0 && page < pageCount; };
    for (const PdfLink& link : links)
        if (!validPage(link.page) || !validPage(link.target))
            return std::nullopt;
    for (const PdfOutlineEntry& entry : outline)
        if (!validPage(entry.page))
            return std::nullopt;

    // Points at the upper left corner of the page; a zoom of 0 leaves the reader's present zoom as
    // it is.
    const auto destination = [&](int page) {
        return "[" + Reference(pages[page]) + " /XYZ " + Real(boxes[page].left) + " " +
               Real(boxes[page].top) + " 0]";
    };
    // New and replaced objects alike, sorted by number. The cross-reference section written at the
    // end relies on this order to find its runs.
    std::map<long long, std::string> objects; // number to the text between "obj" and "endobj"
    // /Size is one more than the highest object number in use, so it is the first free one.
    long long next = reader.Size();

    // The links, and every page that has some with its annotations anew.
    std::map<int, std::vector<long long>> annotations;
    for (const PdfLink& link : links) {
        const MediaBox& box = boxes[link.page];
        const long long number = next++;
        // Link areas are measured down from the top of the page, PDF rectangles up from the
        // bottom, so top and bottom change places. On a page with its top at 842, an area from 100
        // to 116 becomes 726 to 742.
        objects[number] = "<<\n/Type /Annot\n/Subtype /Link\n/Rect [" + Real(box.left + link.area.left) +
                          " " + Real(box.top - link.area.bottom) + " " + Real(box.left + link.area.right) +
                          " " + Real(box.top - link.area.top) + "]\n/Border [0 0 0]\n/Dest " +
                          destination(link.target) + "\n>>";
        annotations[link.page].push_back(number);
    }
    // Runs once per page however many links it has, so the page is rewritten with all of them
    // together. Its object was already read for the box above, hence the unchecked dereference.
    for (const auto& [page, added] : annotations) {
        const std::string_view body = *reader.Object(pages[page]);
        std::vector<long long> all;
        if (const std::optional<std::size_t> at = FindKey(body, "/Annots")) {
            std::size_t p = *at;
            std::optional<std::vector<long long>> existing;
            // The annotations may be an array in the page or a reference to an array object. In
            // both cases the new page gets a direct array, and a separate array object stays as it
            // was.
            if (const std::optional<long long> array = ReadReference(body, p)) {
                const std::optional<std::string_view> arrayBody = reader.Object(*array);
                existing = arrayBody ? ReadReferenceArray(*arrayBody, 0) : std::nullopt;
            } else {
                existing = ReadReferenceArray(body, *at);
            }
            // Going on without the existing annotations would remove them from the page, so the
            // whole call fails instead.
            if (!existing)
                return std::nullopt;
            all = *existing;
        }
        all.insert(all.end(), added.begin(), added.end());
        std::string array = "/Annots [";
        for (long long number : all)
            array += " " + Reference(number);
        array += " ]";
        const std::optional<std::string> page_ = EditDictionary(body, "/Annots", array);
        if (!page_)
            return std::nullopt;
        objects[pages[page]] = *page_;
    }

    // The outline: a root and its entries in order, each pointing at its page.
    std::string catalogAdd;
    if (!outline.empty()) {
        // The numbers are set aside before the entries are written, because each names its
        // neighbours and the root. If next is 20 and there are three entries, the root is 20, the
        // entries are 21 to 23 and next becomes 24.
        const long long root = next++;
        const long long first = next;
        const auto count = static_cast<long long>(outline.size());
        next += count;
        for (long long i = 0; i < count; ++i) {
            std::string entry = "<<\n/Title " + TextString(outline[i].title) + "\n/Parent " + Reference(root);
            if (i > 0)
                entry += "\n/Prev " + Reference(first + i - 1);
            if (i + 1 < count)
                entry += "\n/Next " + Reference(first + i + 1);
            entry += "\n/Dest " + destination(outline[i].page) + "\n>>";
            objects[first + i] = std::move(entry);
        }
        // The outline is flat, so its first and last entries and the count cover it completely.
        // The positive count shows the entries opened.
        objects[root] = "<<\n/Type /Outlines\n/First " + Reference(first) + "\n/Last " +
                        Reference(first + count - 1) + "\n/Count " + std::to_string(count) + "\n>>";
        catalogAdd = "/Outlines " + Reference(root) + "\n/PageMode /UseOutlines";
    }
    if (!catalogAdd.empty()) {
        std::string catalog(reader.Catalog());
        // Old values must go before the new ones are added, or the catalog would hold the same key
        // twice. EditDictionary removes one key per call.
        for (std::string_view key : {"/Outlines", "/PageMode"}) {
            if (std::optional<std::string> edited = EditDictionary(catalog, key, ""))
                catalog = *edited;
        }
        const std::optional<std::string> edited = EditDictionary(catalog, "", catalogAdd);
        if (!edited)
            return std::nullopt;
        // Stored under the catalog's own number, so the reference to /Root in the new trailer
        // stays the same.
        objects[reader.Root()] = *edited;
    }
    if (objects.empty())
        return std::string(pdf);

    // The original comes first and unaltered, which keeps every offset in its old tables right.
    std::string out(pdf);
    if (out.back() != '\n')
        out += '\n';
    std::map<long long, std::size_t> offsets;
    for (const auto& [number, body] : objects) {
        // Taken before the object is written: the table needs the position of the first digit of
        // its number.
        offsets[number] = out.size();
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n";
    // Each run of consecutive numbers becomes a subsection. Objects 3, 20, 21 and 22 give the
    // headings "3 1" and "20 3".
    for (auto run = offsets.begin(); run != offsets.end();) {
        auto end = std::next(run);
        while (end != offsets.end() && end->first == std::prev(end)->first + 1)
            ++end;
        out += std::to_string(run->first) + " " + std::to_string(std::distance(run, end)) + "\n";
        for (; run != end; ++run) {
            char entry[24];
            // Every entry must be exactly 20 bytes long, as readers compute its position: ten
            // digits, a blank, five digits, a blank, the letter and a line end of two characters.
            std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", run->second);
            out += entry;
        }
    }
    std::string trailer =
        "<<\n/Size " + std::to_string(std::max(next, reader.Size())) + "\n/Root " + Reference(reader.Root());
    // Readers take these from the newest trailer, so they are carried over from the old one where
    // it has them.
    for (std::string_view key : {"/Info", "/ID"}) {
        if (const std::optional<std::size_t> at = FindKey(reader.Trailer(), key))
            trailer +=
                "\n" + std::string(key) + " " +
                std::string(Trimmed(reader.Trailer().substr(*at, ValueEnd(reader.Trailer(), *at) - *at)));
    }
    // Leads to the section that was the newest before, through which all unchanged objects are
    // still found.
    trailer += "\n/Prev " + std::to_string(reader.Xref()) + "\n>>";
    out += "trailer\n" + trailer + "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace fw::songbook
