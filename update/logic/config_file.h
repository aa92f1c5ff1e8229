#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The configuration file the maker's server hands every installed copy: plain text whose entry
// lines ("!" name "=" value) are copied into the settings as they stand.
namespace fw {

// The update hand-over values, which belong to the self-update and never to the configuration:
// the downloaded program, the program it replaces, and the size and SHA-256 (lower-case hex) of
// the bytes that were checked, which the next start checks again before the replace.
inline constexpr const char* kUpdateSourceSetting = "UpdateSource";
inline constexpr const char* kUpdateDestinationSetting = "UpdateDestination";
inline constexpr const char* kUpdateSizeSetting = "UpdateSize";
inline constexpr const char* kUpdateSha256Setting = "UpdateSHA256";
inline constexpr std::array<const char*, 4> kHandOverSettings{kUpdateSourceSetting, kUpdateDestinationSetting,
                                                              kUpdateSizeSetting, kUpdateSha256Setting};

// What one configuration says for this start only, and its offer of a new version, which holds
// together as a set: each configuration that is read clears them all before its entries are
// written, so nothing of an earlier configuration's offer (its signature, say) mixes with this one's.
inline constexpr std::array<const char*, 6> kClearedByEveryConfig{
    "Alert", "URL", "FRWVersion", "FRWFile", "FRWFileSize", "FRWFileSignature"};

// Seconds without a byte after which the configuration fetch at start gives up, and the range it
// is taken from (the whole fetch ends after kStartupDeadlineSeconds whatever this says).
inline constexpr const char* kStartupStallSecondsSetting = "StartupStallSeconds";
inline constexpr int kDefaultStartupStallSeconds = 5;
inline constexpr int kMinStartupStallSeconds = 1;
inline constexpr int kMaxStartupStallSeconds = 20;
// The connect time-out of the fetch at start, and its deadline: the whole answer within it.
inline constexpr int kStartupConnectSeconds = 3;
inline constexpr int kStartupDeadlineSeconds = 20;

// The limits of one configuration file: its bytes, the bytes of one line (its line feed not
// counted) and the entries taken (later ones are dropped).
inline constexpr std::size_t kMaxConfigBytes = 256 * 1024;
inline constexpr std::size_t kMaxConfigLineBytes = 4096;
inline constexpr std::size_t kMaxConfigEntries = 4096;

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

// Why an entry of the configuration was not taken.
enum class ConfigRefusal
{
    HandOver,         // the name is one of the update hand-over values
    ControlCharacter, // the value holds a control character (below 0x20, or 0x7F)
    OutOfRange,       // a number setting outside the range it is taken from
};

struct RefusedConfigEntry
{
    std::string name;
    ConfigRefusal why;
};

// The entries a configuration file gives, read a piece at a time as it arrives, by every rule the
// program holds a configuration to:
// - a line feed ends a line and is removed, and so is one carriage return before it (a CR LF file
//   reads as an LF file); a last line without a line feed counts once Finish() is called;
// - entry lines as ParseConfigEntry reads them; an entry is refused when its name belongs to the
//   update hand-over, when its value holds a control character (so no value can end a header line
//   or start another), or when a number setting is outside its range ("DownloadStallSeconds" 1 to
//   300, "StartupStallSeconds" 1 to 20, each read as its leading whole number);
// - at most kMaxConfigEntries entries are taken; later ones are counted and dropped;
// - a file of more than kMaxConfigBytes bytes, or with a line of more than kMaxConfigLineBytes,
//   is too large: nothing of it counts (Entries() is empty), and nothing more is taken.
class ConfigReader
{
public:
    // Takes the next piece; false once the file is too large.
    bool Append(std::string_view bytes);
    // The end of the file: its last line, when it has no line feed, is read too.
    void Finish();

    bool TooLarge() const { return !m_tooLarge.empty(); }
    // Why the file is too large ("more than 262144 bytes"), empty while it is not.
    const std::string& TooLargeReason() const { return m_tooLarge; }
    // The entries taken, in the file's order (a later one of a name wins when they are written).
    const std::vector<ConfigEntry>& Entries() const { return m_entries; }
    const std::vector<RefusedConfigEntry>& Refused() const { return m_refused; }
    // Entries past kMaxConfigEntries.
    std::size_t Dropped() const { return m_dropped; }

private:
    void TakeLine(std::string_view line);
    void SetTooLarge(std::string reason);

    std::string m_pending; // the line not yet ended
    std::size_t m_bytes = 0;
    std::string m_tooLarge;
    std::vector<ConfigEntry> m_entries;
    std::vector<RefusedConfigEntry> m_refused;
    std::size_t m_dropped = 0;
};

// The whole of a configuration file read by ConfigReader.
ConfigReader ReadConfigText(std::string_view text);

// The range a number setting of the configuration is taken from, when it has one.
struct ConfigRange
{
    long long min;
    long long max;
};
std::optional<ConfigRange> ConfigNumberRange(std::string_view name);

// Every value one configuration writes, in the order of writing: first each of
// kClearedByEveryConfig set to the empty text, then the entries (a later one of a name replacing
// an earlier one).
std::vector<std::pair<std::string, std::string>> ConfigWrites(const std::vector<ConfigEntry>& entries);

} // namespace fw
