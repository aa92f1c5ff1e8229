/*
 * Tells lines that only set values from lines of the song. The title reading is tried first, then
 * the line's first word is matched to a directive. What follows that word decides: a value after a
 * colon, a numbered pick row, or nothing more.
 */
#include "directive_lines.h"

#include "directives.h"
#include "line_text.h"
#include "song_title.h"
#include "vocabulary.h"

namespace fw {
namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<std::size_t> DirectiveValueStart(std::string_view line, std::size_t end)
{
    bool colon = false;
    while (end < line.size() && (line[end] == ' ' || line[end] == ':')) {
        colon = colon || line[end] == ':';
        ++end;
    }
    // "Tempo : 96" with end 5 gives 8, but "Tempo 96" gives nothing. "Capo:" gives the line's
    // size, so an empty value still counts.
    return colon ? std::optional<std::size_t>(end) : std::nullopt;
}

bool IsDirectiveLine(std::string_view line)
{
    if (!ReadSongTitle(line).empty())
        return true;
    const std::size_t start = NextWordStart(line, 0);
    const std::size_t end = WordEnd(line, start);
    const Directive directive = DirectiveOfWord(line.substr(start, end - start));
    if (directive == Directive::None)
        return false;
    if (DirectiveValueStart(line, end))
        return true;
    // "PickArp.2 : X///": the scan reads a pattern use of the name, the panel meant a row.
    if (directive == Directive::Pick && end < line.size() && line[end] == '.') {
        std::size_t digits = end + 1;
        while (digits < line.size() && IsDigit(line[digits]))
            ++digits;
        // At least one digit must follow the dot.
        if (digits > end + 1 && DirectiveValueStart(line, digits))
            return true;
    }
    // "[StrumVerse]" alone on its line.
    return (directive == Directive::Strum || directive == Directive::Pick) &&
           NextWordStart(line, end) == line.size();
}

} // namespace fw
