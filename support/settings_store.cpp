/*
 * Reads, writes and deletes text values through the platform's registry functions; a write or
 * delete opens the key, does its work and closes it again. Keys, names and written texts pass
 * through Text first, so nothing after a NUL goes down. The functions returning int carry the
 * errno, which their bool counterparts reduce to success or failure. Writing and deleting first
 * install the handler that logs an unreadable file; GetRegistryString does not.
 */
#include "support/settings_store.h"

#include "platform/registry_file.h"
#include "platform/registry_functions.h"
#include "support/log.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string_view>

namespace fw {
namespace {

constexpr const char* kKeyNotCreated = "Registry Key %s not created.\nStatus %d";
constexpr const char* kValueNotSet = "Registry attribute %s not set";
constexpr const char* kUnreadableFileKept =
    "Registry file %s could not be read in full; a copy is kept in %s";

// A text as the registry sees it: up to its first NUL byte.
std::string_view Text(const std::string& s)
{
    // The view points into s, so s must outlive it.
    return std::string_view(s.c_str());
}

template <typename... Args> std::string Format(const char* format, Args... args)
{
    int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0)
        return {};
    // snprintf needs room for its NUL, which the resize drops again: with the name "Tempo",
    // kValueNotSet gives 32 characters, written into 33 bytes.
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, args...);
    out.resize(static_cast<std::size_t>(size));
    return out;
}

void LogUnreadableFile(const std::string& file, const std::string& copy)
{
    AddLogEntry(0, 0, Format(kUnreadableFileKept, file.c_str(), copy.c_str()).c_str(), "");
}

// A write may be the first to meet an unreadable settings file; the log is told about the copy.
void WatchForUnreadableFile()
{
    static std::once_flag once;
    // Threads that write for the first time together wait here until the one handler is in place.
    std::call_once(once, [] { platform::SetUnreadableFileHandler(&LogUnreadableFile); });
}

} // namespace

bool GetRegistryString(const std::string& key, const std::string& name, std::string& value)
{
    value.clear();
    std::string data;
    if (platform::RegGetValue(Text(key), Text(name), data, kMaxRegistryText) != 0 || data.empty())
        return false;
    value = std::move(data);
    return true;
}

int WriteRegistryString(const std::string& key, const std::string& name, const std::string& value)
{
    WatchForUnreadableFile();
    const std::string keyPath(Text(key));
    platform::RegistryKey handle;
    if (int err = platform::RegCreateKey(keyPath, handle)) {
        AddLogEntry(0, 0, Format(kKeyNotCreated, keyPath.c_str(), err).c_str(), "");
        return err;
    }
    const std::string valueName(Text(name));
    // With the limit at 259, a text of 259 bytes is stored and one of 260 gives EOVERFLOW without
    // reaching RegSetValue.
    std::string_view text = Text(value);
    // A longer text would read back as not set; refusing it keeps the value that was there.
    int err = text.size() > kMaxRegistryText ? EOVERFLOW : platform::RegSetValue(handle, valueName, text);
    // Closed on both outcomes, and before the log entry, which reads the settings file itself.
    platform::RegCloseKey(handle);
    if (err)
        AddLogEntry(0, 0, Format(kValueNotSet, valueName.c_str()).c_str(), "");
    return err;
}

int WriteRegistryStrings(const std::string& key,
                         const std::vector<std::pair<std::string, std::string>>& values,
                         std::vector<std::string>* refused)
{
    WatchForUnreadableFile();
    const std::string keyPath(Text(key));
    platform::RegistryKey handle;
    if (int err = platform::RegCreateKey(keyPath, handle)) {
        AddLogEntry(0, 0, Format(kKeyNotCreated, keyPath.c_str(), err).c_str(), "");
        return err;
    }
    // Of texts 10, 260 and 259 bytes long, the first and third go into taken, in the caller's
    // order, and the name of the second into notSet.
    std::vector<std::pair<std::string, std::string>> taken;
    std::vector<std::string> notSet;
    taken.reserve(values.size());
    for (const auto& [name, value] : values) {
        std::string valueName(Text(name));
        const std::string_view text = Text(value);
        if (text.size() > kMaxRegistryText)
            notSet.push_back(std::move(valueName));
        else
            taken.emplace_back(std::move(valueName), std::string(text));
    }
    // Texts refused for their length do not show in err, so 0 can be returned although some values
    // were not written; only refused tells the caller which.
    const int err = platform::RegSetValues(handle, taken);
    platform::RegCloseKey(handle);
    if (err)
        for (auto& [name, value] : taken)
            notSet.push_back(std::move(name));
    // One entry for them all: every entry of the log reads the settings file again.
    if (!notSet.empty()) {
        std::string names;
        for (const std::string& name : notSet)
            names += (names.empty() ? "" : ", ") + name;
        AddLogEntry(0, 0, Format(kValueNotSet, names.c_str()).c_str(), "");
    }
    // Names are appended, so one list can serve several calls. After a failed change it gains
    // every name of this call, the too long ones first; when the key could not be created, it is
    // untouched.
    if (refused != nullptr)
        refused->insert(refused->end(), notSet.begin(), notSet.end());
    return err;
}

bool SetRegistryString(const std::string& key, const std::string& name, const std::string& value)
{
    return WriteRegistryString(key, name, value) == 0;
}

int RemoveRegistryValue(const std::string& key, const std::string& name)
{
    WatchForUnreadableFile();
    platform::RegistryKey handle;
    int err = platform::RegOpenKey(Text(key), handle);
    if (err == ENOENT || err == EINVAL) // a key path that is not valid names no key either
        return 0;
    if (err)
        return err;
    err = platform::RegDeleteValue(handle, Text(name));
    platform::RegCloseKey(handle);
    return err;
}

bool DeleteRegistryValue(const std::string& key, const std::string& name)
{
    return RemoveRegistryValue(key, name) == 0;
}

std::string SettingOrDefault(const std::string& key, const char* name, const std::string& fallback,
                             bool writeBack)
{
    std::string value;
    if (GetRegistryString(key, name, value))
        return value;
    // Reached also when a stored text is empty or too long, so the fallback is then written in its
    // place. A failed write does not change what is returned.
    if (writeBack)
        SetRegistryString(key, name, fallback);
    return fallback;
}

} // namespace fw
