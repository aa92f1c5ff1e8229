#pragma once

#include <string_view>

namespace fw::tool {

// The usage of fretwise-tool search, which fretwise-tool prints and hands over to
// fretwise-tool-qt.
inline constexpr std::string_view kSearchUsage =
    "usage: fretwise-tool search WORDS... --server HOST --format FORMAT [--port N] [--country NAME]\n"
    "                            [--timeout SECONDS] [--connect-timeout SECONDS]\n"
    "  Sends the query for WORDS to the search host HOST (port 80 unless given) as the search\n"
    "  window does and lists the chord files of its answer as `results` does. A host that cannot\n"
    "  be reached or answers with an error, a broken connection, a connection not made within the\n"
    "  connect time-out (default 10 seconds) or less than 1 KB of answer in the time-out (default\n"
    "  30 seconds) exits with 1. An answer cut at 4 MB is listed as far as it came, with a note.\n";

} // namespace fw::tool
