#pragma once

#include "song_analysis.h"

#include <string>
#include <string_view>

// The title of a song: a "Title : Amazing Grace" line of its own, or a "{title: Amazing Grace}"
// (or "{t: ...}") ChordPro directive line.
namespace fw {

// The line with which a song names its title.
inline constexpr std::string_view kTitleLineFormat = "Title : %s";

// "Title : Amazing Grace".
std::string TitleLine(std::string_view title);

// The title a song gives itself, as the scan reads it into SongAnalysis::title. A title line
// is a line whose first word (after blanks) begins with TITLE, compared without regard to case,
// followed by blanks and colons with at least one colon; its title is the rest of the line
// without the blanks around it. Title lines come before ChordPro title directives, and of
// several of a kind the last one counts; a title line or directive with an empty title is
// passed over. Empty when the song has none.
std::string ReadSongTitle(std::string_view text);

// The title to show for a song: the title it gives itself (analysis.title, from a scan of
// `text`), else its first line that holds anything but blanks and is neither a line that sets
// values (IsDirectiveLine) nor a ChordPro directive, without the blanks around it; empty when the
// song has no such line.
std::string SongTitle(const SongAnalysis& analysis, std::string_view text);

} // namespace fw
