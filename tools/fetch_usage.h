#pragma once

#include <string_view>

namespace fw::tool {

// The usage of fretwise-tool fetch, which fretwise-tool prints and hands over to fretwise-tool-qt.
inline constexpr std::string_view kFetchUsage =
    "usage: fretwise-tool fetch LINK [--folder DIR] [--server HOST] [--timeout SECONDS]\n"
    "                           [--connect-timeout SECONDS]\n"
    "  Downloads the chord file of a search result's LINK (http://, https:// or ftp://) by the\n"
    "  search window's rules: the same request, redirects followed through their result page, the\n"
    "  preformatted text of a web page kept, the link's last path component as the file's name\n"
    "  (temp.crd when it names none), and never a file replaced: a taken name becomes \"name (2)\".\n"
    "  The file goes into DIR (default the current folder), made when missing; its path is\n"
    "  printed. HOST is the search server the link came from (for its rewriting rules and the\n"
    "  redirect pages' relative links). Any failure exits with 1 and saves nothing.\n";

} // namespace fw::tool
