#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The registry functions the settings store is built on, over the one settings file of
// platform/registry_file.h. Keys are paths below the local machine's root, such as
// "SOFTWARE\Quillon\Fretwise"; values are strings, named or the key's unnamed value (name "").
//
// Nothing is cached: every call reads the file as it is on disk, and every change replaces it
// atomically under a lock that other processes take too. Every function returns 0 on success or
// an errno value: ENOENT for a missing key or value, EINVAL for a key path that is not valid,
// EBADF for a key that is not open.
namespace fw::platform {

// An open key. It holds the key's path only, never the file's contents.
class RegistryKey
{
public:
    bool IsOpen() const { return m_open; }
    const std::string& Path() const { return m_path; }

private:
    friend int RegOpenKey(std::string_view path, RegistryKey& key);
    friend int RegCreateKey(std::string_view path, RegistryKey& key);
    friend void RegCloseKey(RegistryKey& key);

    std::string m_path;
    bool m_open = false;
};

// Opens an existing key.
int RegOpenKey(std::string_view path, RegistryKey& key);
// Opens a key, creating it (and so every missing parent) when absent. Only creating takes the
// settings file's lock.
int RegCreateKey(std::string_view path, RegistryKey& key);
// Reads a value's text. A text longer than maxBytes is not read: EOVERFLOW, `data` empty.
int RegQueryValue(const RegistryKey& key, std::string_view name, std::string& data, std::size_t maxBytes);
// Opens the key, reads the value and closes the key again, reading the file once: ENOENT when
// the key or the value is missing, otherwise as RegQueryValue.
int RegGetValue(std::string_view path, std::string_view name, std::string& data, std::size_t maxBytes);
// Writes a value's text, which may hold any byte but NUL (EINVAL).
int RegSetValue(const RegistryKey& key, std::string_view name, std::string_view data);
// Writes several values of the key in one change of the file (one read, one write, one rename), in
// order, so that a later value of a name replaces an earlier one. EINVAL, with nothing written,
// when a name or a text holds NUL.
int RegSetValues(const RegistryKey& key, const std::vector<std::pair<std::string, std::string>>& values);
// Deletes a value; ENOENT when the key has no such value.
int RegDeleteValue(const RegistryKey& key, std::string_view name);
// The key's value names in the order the file holds them.
int RegEnumValueNames(const RegistryKey& key, std::vector<std::string>& names);
// The key's values, name and text, in the order the file holds them, from one reading of it.
int RegEnumValues(const RegistryKey& key, std::vector<std::pair<std::string, std::string>>& values);
void RegCloseKey(RegistryKey& key);

} // namespace fw::platform
