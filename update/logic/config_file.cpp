/*
 * Cuts configuration text into lines, picks the entry lines out of them and tells which names may
 * be written. The reader keeps lines already handed out in front of a start offset and erases them
 * together once no line feed is left, rather than moving the buffer for each line.
 */
#include "config_file.h"

#include <algorithm>
#include <cctype>

namespace fw {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

bool ConfigLineReader::NextLine(std::string& line)
{
    const std::size_t end = m_pending.find('\n', m_start);
    if (end == std::string::npos) {
        m_pending.erase(0, m_start);
        m_start = 0;
        return false;
    }
    line.assign(m_pending, m_start, end - m_start);
    m_start = end + 1;
    return true;
}

bool ConfigLineReader::LastLine(std::string& line)
{
    if (NextLine(line))
        return true;
    // NextLine has just erased everything handed out, so only an unended tail can remain.
    if (m_pending.empty())
        return false;
    line = std::move(m_pending);
    m_pending.clear();
    m_start = 0;
    return true;
}

std::vector<std::string> SplitConfigLines(std::string_view text)
{
    ConfigLineReader reader;
    reader.Append(text);
    std::vector<std::string> lines;
    std::string line;
    // The text "a\n\nb" gives "a", "" and "b"; "a\n" gives only "a".
    while (reader.LastLine(line))
        lines.push_back(line);
    return lines;
}

std::optional<ConfigEntry> ParseConfigEntry(std::string_view line)
{
    if (line.empty() || line.front() != '!')
        return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    // In "!A=b=c" the first "=" is at 2, so the name has length 1 and the value is "b=c".
    return ConfigEntry{std::string(line.substr(1, equals - 1)), std::string(line.substr(equals + 1))};
}

bool IsConfigWritable(std::string_view name)
{
    return !EqualsIgnoringCase(name, kUpdateSourceSetting) &&
           !EqualsIgnoringCase(name, kUpdateDestinationSetting);
}

} // namespace fw
