#include "song_title.h"

#include "chordpro_directive.h"
#include "text_format.h"
#include "vocabulary.h"

#include <cstring>
#include <optional>

namespace fw {
namespace {

constexpr std::string_view kTitleName = "TITLE";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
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

// The title of a title line (given without its line feed), or nothing.
std::optional<std::string_view> TitleOfTitleLine(std::string_view line)
{
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start]))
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
    return TrimBlanks(line.substr(q));
}

std::optional<std::string_view> TitleOfDirectiveLine(std::string_view line)
{
    const std::optional<ChordProDirective> directive = ChordProDirectiveOfLine(line);
    if (!directive || !(IsChordProName(directive->name, "title") || IsChordProName(directive->name, "t")))
        return std::nullopt;
    return directive->value;
}

std::size_t LineEnd(std::string_view text, std::size_t from)
{
    const void* lineFeed = std::memchr(text.data() + from, '\n', text.size() - from);
    return lineFeed == nullptr ? text.size()
                               : static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text.data());
}

// Calls `found` with the title of every title line. Only the colons are looked at, found with
// memchr, since a songbook of many megabytes is scanned whole: the word before a colon (and the
// blanks and colons between them) must begin with TITLE and stand first on its line.
template <typename Found> void ForTitleLines(std::string_view text, Found found)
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
        while (lineStart > 0 && IsBlank(data[lineStart - 1]))
            --lineStart;
        if (lineStart > 0 && data[lineStart - 1] != '\n')
            continue;
        const std::size_t end = LineEnd(text, c);
        if (const std::optional<std::string_view> title =
                TitleOfTitleLine(text.substr(lineStart, end - lineStart));
            title && !title->empty())
            found(*title);
        at = end;
    }
}

// Calls `found` with the title of every ChordPro title directive: only the lines whose first
// character besides blanks is a brace are looked at.
template <typename Found> void ForTitleDirectives(std::string_view text, Found found)
{
    const char* const data = text.data();
    for (std::size_t at = 0; at < text.size();) {
        const void* brace = std::memchr(data + at, '{', text.size() - at);
        if (brace == nullptr)
            return;
        const std::size_t b = static_cast<std::size_t>(static_cast<const char*>(brace) - data);
        at = b + 1;
        std::size_t lineStart = b;
        while (lineStart > 0 && IsBlank(data[lineStart - 1]))
            --lineStart;
        if (lineStart > 0 && data[lineStart - 1] != '\n')
            continue;
        const std::size_t end = LineEnd(text, b);
        if (const std::optional<std::string_view> title =
                TitleOfDirectiveLine(text.substr(lineStart, end - lineStart));
            title && !title->empty())
            found(*title);
        at = end;
    }
}

} // namespace

std::string TitleLine(std::string_view title)
{
    return FormatText(kTitleLineFormat, {title});
}

std::string ReadSongTitle(std::string_view text)
{
    std::string_view title;
    ForTitleLines(text, [&](std::string_view value) { title = value; });
    if (title.empty())
        ForTitleDirectives(text, [&](std::string_view value) { title = value; });
    return std::string(title);
}

std::string SongTitle(const SongAnalysis& analysis, std::string_view text)
{
    if (!analysis.title.empty())
        return analysis.title;
    while (!text.empty()) {
        const std::size_t lineFeed = text.find('\n');
        const std::string_view line = TrimBlanks(text.substr(0, lineFeed));
        if (!line.empty())
            return std::string(line);
        if (lineFeed == std::string_view::npos)
            break;
        text.remove_prefix(lineFeed + 1);
    }
    return {};
}

} // namespace fw
