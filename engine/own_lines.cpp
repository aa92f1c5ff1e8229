#include "own_lines.h"

#include "chordpro_directive.h"
#include "directives.h"
#include "line_text.h"
#include "vocabulary.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace fw::detail {
namespace {

constexpr std::string_view kTitleName = "TITLE";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool StartsWithNoCase(std::string_view word, std::string_view upperName)
{
    if (word.size() < upperName.size())
        return false;
    for (std::size_t i = 0; i < upperName.size(); ++i) {
        const char c = word[i] >= 'a' && word[i] <= 'z' ? static_cast<char>(word[i] - 32) : word[i];
        if (c != upperName[i])
            return false;
    }
    return true;
}

std::size_t LineEnd(std::string_view text, std::size_t from)
{
    const void* lineFeed = std::memchr(text.data() + from, '\n', text.size() - from);
    return lineFeed == nullptr ? text.size()
                               : static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text.data());
}

// The title lines: only the colons are looked at. The word before a colon (and the blanks and
// colons between them) must begin with TITLE and stand first on its line.
void ReadTitleLines(std::string_view text, OwnLines& own)
{
    const char* const data = text.data();
    for (std::size_t at = 0; at < text.size();) {
        const void* colon = std::memchr(data + at, ':', text.size() - at);
        if (colon == nullptr)
            return;
        const std::size_t c = static_cast<std::size_t>(static_cast<const char*>(colon) - data);
        at = c + 1;
        std::size_t wordEnd = c;
        while (wordEnd > 0 && (data[wordEnd - 1] == ' ' || data[wordEnd - 1] == ':'))
            --wordEnd;
        std::size_t wordStart = wordEnd;
        while (wordStart > 0 && !IsWordEnd(static_cast<unsigned char>(data[wordStart - 1])))
            --wordStart;
        if (!StartsWithNoCase(text.substr(wordStart, wordEnd - wordStart), kTitleName))
            continue;
        std::size_t lineStart = wordStart;
        while (lineStart > 0 && IsLineBlank(data[lineStart - 1]))
            --lineStart;
        if (lineStart > 0 && data[lineStart - 1] != '\n')
            continue;
        const std::size_t end = LineEnd(text, c);
        if (const std::optional<std::string_view> title =
                TitleOfTitleLine(text.substr(lineStart, end - lineStart))) {
            if (!title->empty())
                own.title = *title;
            own.lines.push_back({lineStart, end, false});
        }
        at = end;
    }
}

// Of several directives of a kind the last counts; an empty value counts for nothing.
bool TakeDirective(const ChordProDirective& directive, ChordProValues& values)
{
    const std::string_view name = directive.name;
    const std::string_view value = directive.value;
    const bool key = IsChordProName(name, "key");
    if (value.empty())
        return key;
    if (IsChordProName(name, "title") || IsChordProName(name, "t")) {
        values.title = value;
    } else if (key) {
        values.key = value;
    } else if (IsChordProName(name, "tempo")) {
        if (IsDigit(value.front()))
            values.tempo = LeadingInteger(value);
    } else if (IsChordProName(name, "capo")) {
        values.capo = value;
    } else if (IsChordProName(name, "time")) {
        if (const std::optional<int> length = ChordLengthOfTime(value))
            values.chordLength = length;
    }
    return key;
}

// The directive lines: only the braces are looked at, and of them those that stand first on
// their line.
void ReadDirectiveLines(std::string_view text, OwnLines& own)
{
    const char* const data = text.data();
    for (std::size_t at = 0; at < text.size();) {
        const void* brace = std::memchr(data + at, '{', text.size() - at);
        if (brace == nullptr)
            return;
        const std::size_t b = static_cast<std::size_t>(static_cast<const char*>(brace) - data);
        at = b + 1;
        std::size_t lineStart = b;
        while (lineStart > 0 && IsLineBlank(data[lineStart - 1]))
            --lineStart;
        if (lineStart > 0 && data[lineStart - 1] != '\n')
            continue;
        const std::size_t end = LineEnd(text, b);
        if (const std::optional<ChordProDirective> directive =
                ChordProDirectiveOfLine(text.substr(lineStart, end - lineStart)))
            own.lines.push_back({lineStart, end, TakeDirective(*directive, own.chordPro)});
        at = end;
    }
}

} // namespace

// A title line: its first word begins with TITLE, and blanks and colons, at least one colon,
// follow the word.
std::optional<std::string_view> TitleOfTitleLine(std::string_view line)
{
    std::size_t start = 0;
    while (start < line.size() && IsLineBlank(line[start]))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !IsWordEnd(static_cast<unsigned char>(line[end])))
        ++end;
    if (!StartsWithNoCase(line.substr(start, end - start), kTitleName))
        return std::nullopt;
    bool colon = false;
    std::size_t q = end;
    for (; q < line.size() && (line[q] == ' ' || line[q] == ':'); ++q)
        colon = colon || line[q] == ':';
    if (!colon)
        return std::nullopt;
    return TrimLineBlanks(line.substr(q));
}

void ReadOwnLines(std::string_view text, OwnLines& own)
{
    own.title = {};
    own.chordPro = {};
    own.lines.clear();
    ReadTitleLines(text, own);
    const std::size_t titleLines = own.lines.size();
    ReadDirectiveLines(text, own);
    // A line is either kind or none, so the two lists in text order merge into one.
    std::inplace_merge(own.lines.begin(), own.lines.begin() + static_cast<std::ptrdiff_t>(titleLines),
                       own.lines.end(), [](const OwnLine& a, const OwnLine& b) { return a.from < b.from; });
}

} // namespace fw::detail
