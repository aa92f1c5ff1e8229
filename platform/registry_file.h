#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The one settings file that holds the registry: its text form, and reading and replacing it.
//
// The file has one section per key path and one line per value:
//
//     [SOFTWARE\Quillon\Fretwise]
//     "FRWPort"="80"
//     "MIDI Device"="Synth \"A\"\nsecond line"
//     @="the key's unnamed value"
//
// Names and values are quoted; inside quotes a backslash starts an escape (\\ \" \n \r \t \xHH),
// so any byte but NUL round-trips. Blank lines and lines starting with ';' or '#' are kept as
// they are. Key paths and value names compare without regard to ASCII case, as the registry's do.
// Any run of carriage returns before a line feed belongs to the line end.
namespace fw::platform {

// A settings file larger than this is damaged (the program's own settings take a few kilobytes):
// it is never read, and the first write keeps it aside as "<file>.bad" and starts afresh. A write
// that would make the file larger is refused.
inline constexpr std::size_t kMaxRegistryFileBytes = 1 << 20;
// How long a change waits for another process to release the settings file's lock.
inline constexpr std::chrono::milliseconds kRegistryLockTimeout{3000};

struct RegistryLine
{
    enum class Kind
    {
        Other,   // a blank line or a comment, kept as it was
        Section, // `text` is the key path
        Value,   // `name` and `data`; an empty name is the unnamed value
    };
    Kind kind = Kind::Other;
    std::string text;
    std::string name;
    std::string data;

    bool operator==(const RegistryLine&) const = default;
};

struct RegistryDocument
{
    std::vector<RegistryLine> lines;
    // Lines that could not be read (garbage, a truncated line, a value before any section, a
    // damaged section header and the values after it). They are left out of `lines`.
    std::size_t unreadableLines = 0;
};

// Every line that can be read; never fails.
RegistryDocument ParseRegistryText(std::string_view text);
std::string FormatRegistryText(const RegistryDocument& doc);

// A key path is one or more names joined by single backslashes, each name free of control bytes.
bool IsValidKeyPath(std::string_view path);

// A key exists when it has a section of its own or some key below it has one.
bool KeyExists(const RegistryDocument& doc, std::string_view key);
// The first value of that name in a section of the key, or null.
const std::string* FindValue(const RegistryDocument& doc, std::string_view key, std::string_view name);
// Adds a section for the key unless the key exists; true when the document changed.
bool AddKey(RegistryDocument& doc, std::string_view key);
// Replaces the value's data, or adds the value to the key's first section (adding the section
// when the key has none); true when the document changed.
bool SetValue(RegistryDocument& doc, std::string_view key, std::string_view name, std::string_view data);
// Removes every value of that name in the key's sections; true when there was one.
bool DeleteValue(RegistryDocument& doc, std::string_view key, std::string_view name);
// The key's value names in file order, each once (the unnamed value as "").
std::vector<std::string> ValueNames(const RegistryDocument& doc, std::string_view key);
// The key's values in file order, each name once with the data FindValue gives for it.
std::vector<std::pair<std::string, std::string>> Values(const RegistryDocument& doc, std::string_view key);

// $FRETWISE_REGISTRY when set and not empty, else $XDG_CONFIG_HOME/fretwise/registry.ini
// (~/.config/fretwise/registry.ini when XDG_CONFIG_HOME is unset or relative). Read on every call.
std::filesystem::path RegistryFilePath();

// Reads and parses the file as it is on disk now. A missing file is an empty document.
// Returns 0 or the errno of the failure: EFBIG for a file beyond kMaxRegistryFileBytes, EINVAL
// for something that is not a regular file (a FIFO or a device is never waited for).
int ReadRegistryFile(const std::filesystem::path& file, RegistryDocument& doc);

// One change of the file, made while holding an exclusive lock (flock on "<file>.lock", which
// every process writing this file takes; ETIMEDOUT when another process keeps it beyond
// lockTimeout): the file is read afresh, `change` edits the document and returns 0 (or an errno
// that cancels the change) and sets `changed`; a changed document then replaces the file
// atomically (a temporary file in the same folder, synced and renamed over it), so a reader or a
// writer killed at any moment sees either the old file or the new. A symbolic link at `file` is
// written through (its target is replaced, the link stays), and the file keeps its mode.
// A file holding unreadable lines, or one beyond the size limit, is first copied byte for byte
// to "<file>.bad". Returns 0 or the errno of the failure; on failure the file is as it was.
using RegistryChange = std::function<int(RegistryDocument& doc, bool& changed)>;
int UpdateRegistryFile(const std::filesystem::path& file, const RegistryChange& change,
                       std::chrono::milliseconds lockTimeout = kRegistryLockTimeout);

// Told, after the write, each time an unreadable file was kept as a copy before being replaced.
using UnreadableFileHandler = void (*)(const std::string& file, const std::string& copy);
void SetUnreadableFileHandler(UnreadableFileHandler handler);

} // namespace fw::platform
