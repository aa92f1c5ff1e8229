#pragma once

#include <string>
#include <utility>
#include <vector>

// The settings store: every persistent setting is a text value under the product key.
// Each call opens the key, does its one operation and closes the key again; nothing is cached,
// so a value written anywhere (in this process or another) is seen by the next read.
namespace fw {

// The key under which the program keeps all of its settings.
inline constexpr const char* kProductKey = "SOFTWARE\\Quillon\\Fretwise";
// The built-in synthesizer's settings name local files and drivers, so they live in a key of their
// own below the product key, out of reach of the configuration file, which writes only values of
// the product key itself.
inline constexpr const char* kSynthKey = "SOFTWARE\\Quillon\\Fretwise\\Synthesizer";
// The key and value naming the log folder; read, never written.
inline constexpr const char* kDataDirectoryKey = "SOFTWARE\\Ombrel\\Pellmark\\Pellvane";
inline constexpr const char* kDataDirectoryValue = "DataDirectory";

// The longest text a value holds, in bytes, on both reading and writing.
inline constexpr unsigned kMaxRegistryText = 259;

// Sets `value` to the empty text, then reads the value. True, with `value` holding the text,
// only when the value exists, is at most kMaxRegistryText bytes long and is not empty; false
// (with `value` empty) when it is not set: the key or value is absent, unreadable, longer, or
// empty. Never logs.
bool GetRegistryString(const std::string& key, const std::string& name, std::string& value);

// Writes the value, creating the key and its parents when absent. A key that cannot be created
// is logged ("Registry Key %s not created.\nStatus %d") and gives false. A text longer than
// kMaxRegistryText is refused, leaving the stored value as it was; a failed write is logged
// ("Registry attribute %s not set") and gives false. Texts end at their first NUL byte.
bool SetRegistryString(const std::string& key, const std::string& name, const std::string& value);

// Writes several values of one key in one change of the settings file (one read, one write, one
// rename), in order, so that a later value of a name replaces an earlier one; for the many values
// of one configuration. Each text is taken as SetRegistryString takes it: one longer than
// kMaxRegistryText is not written (the value stays as it was; logged as SetRegistryString logs
// it) and the others are; its name goes into `refused` when that is given. Returns 0, or the errno
// of the change (logged as SetRegistryString logs it), which then wrote nothing.
int WriteRegistryStrings(const std::string& key,
                         const std::vector<std::pair<std::string, std::string>>& values,
                         std::vector<std::string>* refused = nullptr);

// Deletes the value. True when the key does not exist (there is nothing to delete) or the value
// was deleted; false when the key has no such value or the file cannot be read or written.
bool DeleteRegistryValue(const std::string& key, const std::string& name);

// SetRegistryString and DeleteRegistryValue, telling why they failed: 0 on success, else an errno
// value: EOVERFLOW for a text longer than kMaxRegistryText, ENOENT for a key without the value to
// delete, ETIMEDOUT when another process kept the settings file locked, or what the key or the
// file gave (see platform/registry_functions.h).
int WriteRegistryString(const std::string& key, const std::string& name, const std::string& value);
int RemoveRegistryValue(const std::string& key, const std::string& name);

// The text of the value `name` of `key`, or `fallback` when it is not set (GetRegistryString);
// with `writeBack` the fallback is then stored, as every setting is on its first use, so that the
// settings file shows the values in force.
std::string SettingOrDefault(const std::string& key, const char* name, const std::string& fallback,
                             bool writeBack = true);

} // namespace fw
