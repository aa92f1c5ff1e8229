/*
 * Formats a song's title line, reads the title a song gives itself, and picks a title to show,
 * falling back to a plain line.
 */
#include "song_title.h"

#include "chordpro_directive.h"
#include "directive_lines.h"
#include "line_text.h"
#include "own_lines.h"
#include "text_format.h"

namespace fw {

std::string TitleLine(std::string_view title)
{
    return FormatText(kTitleLineFormat, {title});
}

std::string ReadSongTitle(std::string_view text)
{
    detail::OwnLines own;
    detail::ReadOwnLines(text, own);
    return std::string(own.title.empty() ? own.chordPro.title : own.title);
}

std::string SongTitle(const SongAnalysis& analysis, std::string_view text)
{
    if (!analysis.title.empty())
        return analysis.title;
    while (!text.empty()) {
        // Without a line feed this is npos, and substr then takes the whole rest as the last line.
        const std::size_t lineFeed = text.find('\n');
        const std::string_view line = TrimLineBlanks(text.substr(0, lineFeed));
        if (!line.empty() && !IsDirectiveLine(line) && !ChordProDirectiveOfLine(line))
            return std::string(line);
        // npos + 1 wraps to 0, so going on would remove nothing and loop forever.
        if (lineFeed == std::string_view::npos)
            break;
        text.remove_prefix(lineFeed + 1);
    }
    return {};
}

} // namespace fw
