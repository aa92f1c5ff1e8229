#include "chordpro_directive.h"

#include "line_text.h"
#include "vocabulary.h"

namespace fw {
namespace {

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

std::optional<ChordProDirective> ChordProDirectiveOfLine(std::string_view line)
{
    // Every return gives back `found`, so that the directive is written where the caller keeps
    // it: a copy of a local one costs more than the reading on the scan's path.
    std::optional<ChordProDirective> found;
    std::size_t i = 0;
    while (i < line.size() && IsLineBlank(line[i]))
        ++i;
    if (i == line.size() || line[i] != '{')
        return found;
    const std::size_t close = line.rfind('}');
    if (close == std::string_view::npos || close < i || !TrimLineBlanks(line.substr(close + 1)).empty())
        return found;
    const std::size_t nameStart = i + 1;
    std::size_t nameEnd = nameStart;
    while (nameEnd < close && IsNameCharacter(line[nameEnd]))
        ++nameEnd;
    if (nameEnd == nameStart)
        return found;
    // "{G}" and "{F# x}" hold a chord, which the transposition rewrites: a chord is no name, so
    // that a line stays what it is when its chords move ("{F#}" to "{G}").
    const LookupTable& table = LookupTable::Normal();
    if (table.CanStartRoot(static_cast<unsigned char>(line[nameStart]))) {
        std::size_t wordEnd = nameStart;
        while (wordEnd < line.size() && !IsWordEnd(static_cast<unsigned char>(line[wordEnd])))
            ++wordEnd;
        const char ending = wordEnd < line.size() ? line[wordEnd] : ' ';
        if (table.RootCell(RootPart(line.substr(nameStart, wordEnd - nameStart), ending)))
            return found;
    }
    ChordProDirective& directive = found.emplace();
    directive.name = line.substr(nameStart, nameEnd - nameStart);
    if (nameEnd == close)
        return found;
    // "{title : x}" is read as "{title: x}": blanks may stand before the colon.
    std::size_t after = nameEnd;
    while (after < close && IsLineBlank(line[after]))
        ++after;
    if (after < close && line[after] == ':') {
        directive.colon = true;
        ++after;
    } else if (after == nameEnd) {
        found.reset(); // "{title=x}": no directive
        return found;
    }
    directive.argument = line.substr(after, close - after);
    directive.value = TrimLineBlanks(directive.argument);
    return found;
}

bool IsChordProName(std::string_view written, std::string_view name)
{
    if (written.size() != name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c =
            written[i] >= 'A' && written[i] <= 'Z' ? static_cast<char>(written[i] + 32) : written[i];
        if (c != name[i])
            return false;
    }
    return true;
}

} // namespace fw
