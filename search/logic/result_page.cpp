#include "search/logic/result_page.h"

#include "engine/directives.h"
#include "search/logic/link_text.h"

#include <algorithm>
#include <array>

namespace fw {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The first occurrence of a pattern at or after a position. The parser asks with rising
// positions, so the answer is remembered and the text is scanned about once per pattern instead
// of once per anchor.
class Finder
{
public:
    Finder(std::string_view text, std::string_view pattern) : m_text(text), m_pattern(pattern) {}

    std::size_t From(std::size_t pos)
    {
        // The remembered answer holds while pos lies between the last position asked and the find.
        // After From(10) found 40, From(25) returns 40 without a scan and From(41) scans again. A
        // remembered kNone also holds for every later position.
        if (!m_known || pos < m_from || (m_found != kNone && m_found < pos)) {
            m_found = pos > m_text.size() ? kNone : m_text.find(m_pattern, pos);
            m_known = true;
        }
        m_from = pos;
        return m_found;
    }

private:
    std::string_view m_text;
    std::string_view m_pattern;
    bool m_known = false;
    std::size_t m_from = 0;
    std::size_t m_found = kNone;
};

// The places where a table row starts with its first cell, "<TR><TD>" in the upper-cased page.
class RowStarts
{
public:
    explicit RowStarts(std::string_view upper)
    {
        constexpr std::string_view kRowStart = "<TR><TD>";
        for (std::size_t at = upper.find(kRowStart); at != kNone; at = upper.find(kRowStart, at + 1))
            m_starts.push_back(at);
    }

    // The last row start at a position below `limit`, or kNone.
    std::size_t LastBelow(std::size_t limit) const
    {
        // The starts were collected in rising order, as the binary search needs. With starts 10,
        // 50 and 90, a limit of 50 gives 10.
        auto it = std::lower_bound(m_starts.begin(), m_starts.end(), limit);
        return it == m_starts.begin() ? kNone : *std::prev(it);
    }

private:
    std::vector<std::size_t> m_starts;
};

// Strips characters with codes below "0" from both ends, which covers quotes, spaces, "/", "." and
// "-": "/songs/a.crd" in quotes becomes songs/a.crd. The unsigned cast keeps bytes above 127 from
// counting as negative and being stripped.
std::string_view TrimBelowZero(std::string_view link)
{
    while (!link.empty() && static_cast<unsigned char>(link.front()) < '0')
        link.remove_prefix(1);
    while (!link.empty() && static_cast<unsigned char>(link.back()) < '0')
        link.remove_suffix(1);
    return link;
}

// The rule looks at the name the file would get, the last component of the decoded link: an
// extension in a folder's name, or before a separator that decoding produces, does not count.
// The position of the last "/" or backslash, or kNone. Searched forwards, a character at a
// time, which the library does as fast as memory goes: the links of a crowded page are long.
std::size_t LastSeparator(std::string_view text)
{
    std::size_t last = kNone;
    for (const char separator : {'/', '\\'}) {
        for (std::size_t at = text.find(separator); at != kNone; at = text.find(separator, at + 1)) {
            if (last == kNone || at > last)
                last = at;
        }
    }
    return last;
}

bool MatchesExtensionRule(std::string_view link)
{
    if (link.size() <= 3)
        return false;
    // Decoding changes nothing before the first "%", so only the rest is decoded: most links
    // have none, and are looked at where they lie.
    const std::size_t percent = link.find('%');
    std::string decoded;
    std::string_view name;
    if (percent == kNone) {
        const std::size_t cut = LastSeparator(link);
        name = cut == kNone ? link : link.substr(cut + 1);
    } else {
        decoded = PercentDecode(link.substr(percent));
        if (decoded.find_last_of("/\\") == std::string::npos) {
            const std::string_view before = link.substr(0, percent);
            const std::size_t cut = before.find_last_of("/\\");
            decoded.insert(0, cut == kNone ? before : before.substr(cut + 1));
        } else {
            decoded.erase(0, decoded.find_last_of("/\\") + 1);
        }
        name = decoded;
    }
    constexpr std::array<std::string_view, 4> kExtensions{".txt", ".crd", ".pro", ".chopro"};
    return std::any_of(kExtensions.begin(), kExtensions.end(), [name](std::string_view extension) {
        const std::size_t at = name.find(extension);
        return at != kNone && at > 0;
    });
}

// Needs from <= to, since the unsigned difference would otherwise wrap. Callers get this by
// searching for the end from the start position.
std::string_view Cut(std::string_view text, std::size_t from, std::size_t to, std::size_t limit)
{
    return text.substr(from, std::min(to - from, limit));
}

} // namespace

// Changes only "a" to "z", whatever the locale, and keeps the length, so offsets in the result are
// valid in the original text.
std::string UpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

ResultPage ParseResultPage(std::string_view response, std::string_view server, std::string_view country,
                           bool redirect)
{
    ResultPage page;
    const std::string upper = UpperAscii(response);
    const std::string_view u = upper;
    const bool tabular = server.find(kTabularMarker) != kNone;
    // Where a relative link leads: "http://" and the server's name, or the server's own scheme and
    // host when it names them ("https://chords.example").
    const std::string origin = ParseServerAddress(server).Origin();
    const std::string wantedCountry = UpperAscii(country);
    int lastSongId = 0;

    Finder anchors(u, "<A "), hrefs(u, "HREF"), equals(u, "="), tagEnds(u, ">"), textEnds(u, "</A>"),
        altTextEnds(u, "<A/>"), cellEnds(u, "</TD>");
    const RowStarts rows(tabular && !redirect ? u : std::string_view());

    std::size_t s = 0;
    for (std::size_t p = anchors.From(0); p != kNone && page.entries.size() < kMaxResults;
         p = anchors.From(s)) {
        const std::size_t href = hrefs.From(p);
        if (href == kNone)
            break;
        const std::size_t equal = equals.From(href + 4);
        if (equal == kNone)
            break;
        s = equal + 1;
        const std::size_t e = tagEnds.From(s + 1);
        const std::string_view rawLink = e == kNone ? std::string_view() : response.substr(s, e - s);
        if (rawLink.size() > kMaxLinkLength)
            continue;
        const std::string_view trimmed = TrimBelowZero(rawLink);

        std::string_view anchorText;
        if (e != kNone) {
            const std::size_t t = e + 1;
            std::size_t end = textEnds.From(t);
            const std::size_t alt = altTextEnds.From(t);
            if (end != kNone && alt != kNone && alt > t && alt < end)
                end = alt;
            if (end != kNone)
                anchorText = Cut(u, t, end, kMaxTitleLength);
        }
        auto title = [&] { return std::string(anchorText) + " (" + FileNameOf(trimmed) + ")"; };

        std::string link(trimmed);
        if (link.find("//") == std::string::npos)
            link = origin + "/" + link;

        if (tabular) {
            if (redirect) {
                page.entries.push_back({title(), std::move(link)});
                continue;
            }
            const std::size_t id = link.find("songid=");
            if (id == std::string::npos)
                continue;
            const int songId = LeadingInteger(std::string_view(link).substr(id + 7));
            if (songId == lastSongId || title().find(wantedCountry) == std::string::npos)
                continue;
            const std::size_t row = rows.LastBelow(e == kNone ? u.size() : e);
            if (row == kNone)
                continue;
            const std::size_t cell = row + 8;
            const std::size_t cellEnd = cellEnds.From(cell);
            if (cellEnd == kNone)
                continue;
            page.entries.push_back(
                {std::string(Cut(response, cell, cellEnd, kMaxTitleLength)), std::move(link)});
            lastSongId = songId;
        } else if (MatchesExtensionRule(link)) {
            page.entries.push_back({PercentDecode(title()), std::move(link)});
            page.extensionRuleAdded = true;
        }
    }
    return page;
}

} // namespace fw
