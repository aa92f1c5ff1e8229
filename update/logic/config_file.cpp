/*
 * Turns the bytes of a configuration file into entries and then into the list of settings to
 * write. ConfigReader takes blocks of any size, holds an unfinished line until the rest comes, and
 * sorts each entry into taken, refused or dropped. Passing a size limit discards everything.
 * ConfigLineReader only splits text into lines.
 */
#include "config_file.h"

#include "config_numbers.h"
#include "support/logic/ascii_case.h"

#include <algorithm>
#include <cctype>

namespace fw {

// Lines are taken by moving m_start; the used front is erased only when no whole line is left.
// With "a\nbc" pending, the first call gives "a" and the second returns false, leaving "bc".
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
    // The failed NextLine has trimmed the used front, so what remains is exactly the unfinished
    // line.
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
    while (reader.LastLine(line))
        lines.push_back(line);
    return lines;
}

// The first '=' separates, so "!URL=a=b" gives the name "URL" and the value "a=b". Since the line
// starts with '!', `equals` is at least 1 and the length cannot wrap.
std::optional<ConfigEntry> ParseConfigEntry(std::string_view line)
{
    if (line.empty() || line.front() != '!')
        return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return ConfigEntry{std::string(line.substr(1, equals - 1)), std::string(line.substr(equals + 1))};
}

bool IsConfigWritable(std::string_view name)
{
    return std::none_of(kHandOverSettings.begin(), kHandOverSettings.end(),
                        [name](const char* handOver) { return EqualsIgnoringCase(name, handOver); });
}

// Both bounds are allowed values; a name without a range gives nullopt.
std::optional<ConfigRange> ConfigNumberRange(std::string_view name)
{
    struct Ranged
    {
        const char* name;
        ConfigRange range;
    };
    static constexpr Ranged kRanged[] = {
        // The search's FTP download: a byte at least every so many seconds.
        {"DownloadStallSeconds", {1, 300}},
        // The configuration fetch at start, which the whole start waits for.
        {kStartupStallSecondsSetting, {kMinStartupStallSeconds, kMaxStartupStallSeconds}},
    };
    for (const Ranged& ranged : kRanged)
        if (EqualsIgnoringCase(name, ranged.name))
            return ranged.range;
    return std::nullopt;
}

bool ConfigReader::Append(std::string_view bytes)
{
    if (TooLarge())
        return false;
    // Written as a subtraction so that it cannot overflow: m_bytes never exceeds the limit. A file
    // of exactly the limit passes.
    if (bytes.size() > kMaxConfigBytes - m_bytes) {
        SetTooLarge("more than " + std::to_string(kMaxConfigBytes) + " bytes");
        return false;
    }
    m_bytes += bytes.size();
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        // The newline is not counted, but a '\r' before it is.
        if (m_pending.size() + piece.size() > kMaxConfigLineBytes) {
            SetTooLarge("a line of more than " + std::to_string(kMaxConfigLineBytes) + " bytes");
            return false;
        }
        if (end == std::string_view::npos) {
            m_pending.append(piece);
            break;
        }
        // A line that lies whole in the block is used in place. One split as "!B" and "=2\n" is
        // joined in m_pending first, which may be cleared only after TakeLine has used its view.
        if (m_pending.empty()) {
            TakeLine(piece);
        } else {
            m_pending.append(piece);
            TakeLine(m_pending);
            m_pending.clear();
        }
        bytes.remove_prefix(end + 1);
    }
    return true;
}

// Takes a last line that has no newline. Calling it again does nothing.
void ConfigReader::Finish()
{
    if (TooLarge() || m_pending.empty())
        return;
    TakeLine(m_pending);
    m_pending.clear();
}

// The '\r' goes first, or the control character test would refuse every value in a CRLF file.
// Refused entries do not count towards kMaxConfigEntries. Repeated names are all kept, in file
// order.
void ConfigReader::TakeLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::optional<ConfigEntry> entry = ParseConfigEntry(line);
    if (!entry)
        return;
    const auto isControl = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    };
    if (!IsConfigWritable(entry->name)) {
        m_refused.push_back({std::move(entry->name), ConfigRefusal::HandOver});
    } else if (std::any_of(entry->value.begin(), entry->value.end(), isControl)) {
        m_refused.push_back({std::move(entry->name), ConfigRefusal::ControlCharacter});
    } else if (const std::optional<ConfigRange> range = ConfigNumberRange(entry->name);
               range && (LeadingWholeNumber(entry->value) < range->min ||
                         LeadingWholeNumber(entry->value) > range->max)) {
        m_refused.push_back({std::move(entry->name), ConfigRefusal::OutOfRange});
    } else if (m_entries.size() >= kMaxConfigEntries) {
        ++m_dropped;
    } else {
        m_entries.push_back(std::move(*entry));
    }
}

// Clears what was gathered, so that a caller cannot use part of an oversized file.
void ConfigReader::SetTooLarge(std::string reason)
{
    m_tooLarge = std::move(reason);
    m_pending.clear();
    m_entries.clear();
    m_refused.clear();
    m_dropped = 0;
}

ConfigReader ReadConfigText(std::string_view text)
{
    ConfigReader reader;
    if (reader.Append(text))
        reader.Finish();
    return reader;
}

// The clearing pairs come first, so a writer that applies them in order ends with the file's
// value.
std::vector<std::pair<std::string, std::string>> ConfigWrites(const std::vector<ConfigEntry>& entries)
{
    std::vector<std::pair<std::string, std::string>> writes;
    writes.reserve(kClearedByEveryConfig.size() + entries.size());
    for (const char* name : kClearedByEveryConfig)
        writes.emplace_back(name, std::string());
    for (const ConfigEntry& entry : entries)
        writes.emplace_back(entry.name, entry.value);
    return writes;
}

} // namespace fw
