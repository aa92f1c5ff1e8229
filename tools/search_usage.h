#pragma once

#include <string_view>

namespace fw::tool {

// The usage of fretwise-tool search, which fretwise-tool prints and hands over to
// fretwise-tool-qt.
inline constexpr std::string_view kSearchUsage =
    "usage: fretwise-tool search WORDS... --server HOST --format FORMAT [--port N] [--country NAME]\n"
    "                            [--timeout SECONDS]\n"
    "  Sends the query for WORDS to the search host HOST (port 80 unless given) as the search\n"
    "  window does and lists the chord files of its answer as `results` does. A host that cannot\n"
    "  be reached, a broken connection or no byte for SECONDS (default 30) exits with 1.\n";

} // namespace fw::tool
