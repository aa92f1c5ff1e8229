/*
 * Decodes percent escapes and lists the links of a result page by the simplest steps, as a
 * yardstick for the tests. A page goes through one loop over its anchors: the link is cut out,
 * trimmed and put on its server, then accepted either by the table rules or by its decoded file
 * name. The functions keep no state between calls. FileNameOf, UpperAscii, LeadingInteger and the
 * size limits are shared with the code under test, so an error in those would not show up as a
 * difference.
 */
#pragma once

// A deliberately plain second implementation of the result-page rules, written straight from
// their description: a fresh search for every "find", a backward walk for the table row, and
// percent decoding in whole passes over the text. The fast parser and decoder must give exactly
// what these give.
#include "engine/directives.h"
#include "search/logic/link_text.h"
#include "search/logic/result_page.h"

#include <cctype>
#include <string>
#include <string_view>

namespace fw::reference {

// The signed cast makes bytes above 127 negative whether or not plain char is signed. Nothing is
// refused: "A" gives 10, "a" gives 42 and "%" gives -11.
inline int Digit(char c)
{
    const int code = static_cast<signed char>(c);
    return code <= 64 ? code - 48 : code - 55;
}

inline std::string PercentDecode(std::string text)
{
    // Ends for any text, since a pass removes at least one escape of three characters and puts
    // back at most one.
    for (;;) {
        const std::size_t first = text.find('%');
        if (first == std::string::npos || first + 2 >= text.size())
            return text;
        const std::string escape = text.substr(first, 3);
        // The remainder keeps the sign in C++, so 256 is added and the remainder taken again: -172
        // becomes 84.
        const int value = ((16 * Digit(escape[1]) + Digit(escape[2])) % 256 + 256) % 256;
        std::string out;
        std::size_t from = 0;
        for (std::size_t at = text.find(escape); at != std::string::npos; at = text.find(escape, from)) {
            out.append(text, from, at - from);
            if (value != 0)
                out += static_cast<char>(value);
            from = at + 3;
        }
        out.append(text, from, std::string::npos);
        text = out;
    }
}

// Drops all bytes below "0" at both ends: blanks and quotes, but also slashes, dots and percent
// signs. The cast keeps bytes above 127 from counting as low.
inline std::string Trim(std::string link)
{
    while (!link.empty() && static_cast<unsigned char>(link.front()) < '0')
        link.erase(0, 1);
    while (!link.empty() && static_cast<unsigned char>(link.back()) < '0')
        link.pop_back();
    return link;
}

inline ResultPage ParseResultPage(const std::string& r, const std::string& server, const std::string& country,
                                  bool redirect)
{
    constexpr std::size_t none = std::string::npos;
    ResultPage page;
    // Searched in place of r, with the positions then used on r, so both must have the same
    // length.
    const std::string u = UpperAscii(r);
    const bool tabular = server.find("QWERTY") != none;
    const std::string c = UpperAscii(country);
    int last = 0;
    std::size_t p = u.find("<A ");
    while (p != none && page.entries.size() < kMaxResults) {
        const std::size_t h = u.find("HREF", p);
        if (h == none)
            break;
        const std::size_t eq = u.find('=', h + 4);
        if (eq == none)
            break;
        const std::size_t s = eq + 1;
        const std::size_t e = s + 1 > u.size() ? none : u.find('>', s + 1);
        const std::string raw = e == none ? std::string() : r.substr(s, e - s);
        // Set before the first continue, or a skipped anchor would repeat forever. Starting behind
        // the "=" also passes over anchors that had no HREF of their own.
        p = u.find("<A ", s);
        if (raw.size() > kMaxLinkLength)
            continue;
        std::string link = Trim(raw);
        std::string text;
        if (e != none) {
            std::size_t end = u.find("</A>", e + 1);
            const std::size_t alt = u.find("<A/>", e + 1);
            if (end != none && alt != none && alt > e + 1 && alt < end)
                end = alt;
            if (end != none)
                text = u.substr(e + 1, std::min(end - (e + 1), kMaxTitleLength));
        }
        const std::string display = text + " (" + FileNameOf(link) + ")";
        if (link.find("//") == none) {
            const std::size_t slashes = server.find("://");
            std::string origin = "http://" + server;
            if (slashes != none) {
                origin = server.substr(0, server.find('/', slashes + 3));
                for (std::size_t i = 0; i < slashes; ++i)
                    origin[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(origin[i])));
            }
            link = origin + "/" + link;
        }
        if (tabular) {
            if (redirect) {
                page.entries.push_back({display, link});
                continue;
            }
            const std::size_t id = link.find("songid=");
            if (id == none)
                continue;
            const int songId = LeadingInteger(link.substr(id + 7));
            if (songId == last || display.find(c) == none)
                continue;
            // Stops at the nearest row start, even if its cell has no end, and cuts the title from
            // r to keep its case.
            for (std::size_t pos = (e == none ? u.size() : e); pos-- > 0;) {
                if (u.compare(pos, 8, "<TR><TD>") != 0)
                    continue;
                const std::size_t cellEnd = u.find("</TD>", pos + 8);
                if (cellEnd != none) {
                    page.entries.push_back(
                        {r.substr(pos + 8, std::min(cellEnd - pos - 8, kMaxTitleLength)), link});
                    last = songId;
                }
                break;
            }
            continue;
        }
        // Decoded before the cut, because an escape can turn into a separator.
        std::string name = PercentDecode(link);
        const std::size_t separator = name.find_last_of("/\\");
        if (separator != none)
            name = name.substr(separator + 1);
        bool extension = false;
        for (const char* ext : {".txt", ".crd", ".pro", ".chopro"}) {
            const std::size_t at = name.find(ext);
            extension = extension || (at != none && at > 0);
        }
        if (link.size() > 3 && extension) {
            page.entries.push_back({PercentDecode(display), link});
            page.extensionRuleAdded = true;
        }
    }
    return page;
}

} // namespace fw::reference
