#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The result page of a search host, turned into the chord files it links to.
namespace fw {

struct SearchResult
{
    std::string title; // the text the result list shows
    std::string link;  // the link as the page gives it (NormaliseLink rewrites it for use)
    bool operator==(const SearchResult&) const = default;
};

struct ResultPage
{
    std::vector<SearchResult> entries; // in page order
    // Whether the file-extension rule added at least one entry.
    bool extensionRuleAdded = false;
};

// A server whose name holds this marker lists its songs in a table, one song id per row.
inline constexpr std::string_view kTabularMarker = "QWERTY";

// Bounds that no real page comes near, so that a broken or hostile page can neither stall the
// parser nor fill the memory: an anchor whose link is longer gives no entry, a longer title is
// cut, and the scan stops at the last entry allowed.
inline constexpr std::size_t kMaxLinkLength = 2048;
inline constexpr std::size_t kMaxTitleLength = 1024;
inline constexpr std::size_t kMaxResults = 10000;

// Scans `response` (line ends already CR LF) for anchors "<A ... HREF=link>text</A>" (tags in
// any case) and lists the chord files among them. Each link is trimmed of every character below
// "0" at both ends, and a link without "//" is taken to lie on `server` ("http://" + server +
// "/" + link, or the server's own scheme and host when it names them: "https://h.example/" +
// link). The entry's title is the anchor text in upper case followed by " (", the link's
// file name and ")"; the text ends at "</A>", or at an earlier "<A/>".
//
// A page of a server whose name holds "QWERTY" is tabular: with `redirect` set every anchor is
// listed; otherwise an anchor is listed when its link holds "songid=N" with N other than the
// last song id listed (0 at first) and its title holds `country` (upper-cased): its title is
// then the text of the table cell that the nearest "<TR><TD>" before the anchor starts, up to
// "</TD>". No such cell gives no entry.
//
// Any other page lists a link longer than three characters whose file name (LastPathComponent of
// the percent-decoded link, the name a download would get) holds ".txt", ".crd", ".pro" or
// ".chopro" (case as written), the first occurrence after its first character, with the title
// percent-decoded.
ResultPage ParseResultPage(std::string_view response, std::string_view server, std::string_view country,
                           bool redirect);

// ASCII letters in upper case, every other byte as it is, so positions and UTF-8 text stay.
std::string UpperAscii(std::string_view text);

} // namespace fw
