#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The configuration file the maker's server hands every installed copy: plain text whose entry
// lines ("!" name "=" value) are copied into the settings as they stand.
namespace fw {

// The update hand-over values, which belong to the self-update and never to the configuration.
inline constexpr const char* kUpdateSourceSetting = "UpdateSource";
inline constexpr const char* kUpdateDestinationSetting = "UpdateDestination";

struct ConfigEntry
{
    std::string name;
    std::string value;
};

// Consumes text a piece at a time and hands out whole lines: a line feed ends a line and is
// removed, nothing else is (a carriage return before it stays at the end of the line).
class ConfigLineReader
{
public:
    void Append(std::string_view bytes) { m_pending.append(bytes); }
    // The next whole line; false when no line feed is pending.
    bool NextLine(std::string& line);
    // After the last piece: the last line when it had no line feed; false when there is none.
    bool LastLine(std::string& line);

private:
    std::string m_pending;
    std::size_t m_start = 0;
};

// Every line of a whole text, a last line without a line feed included.
std::vector<std::string> SplitConfigLines(std::string_view text);

// An entry line: "!", the name up to the first "=" (possibly empty), and the value after it to
// the end of the line, further "=" included; nothing is trimmed. Every other line, and an entry
// line without "=", is no entry.
std::optional<ConfigEntry> ParseConfigEntry(std::string_view line);

// Whether the configuration may write a value of this name: any but the update hand-over values.
// Names compare without regard to ASCII case, as the settings store compares them.
bool IsConfigWritable(std::string_view name);

} // namespace fw
