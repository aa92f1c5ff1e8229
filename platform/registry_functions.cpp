#include "platform/registry_functions.h"

#include "platform/registry_file.h"

#include <cerrno>

namespace fw::platform {
namespace {

int OpenedKey(std::string_view path, RegistryKey& key, bool create)
{
    // Closed first, so a failed open leaves the key closed instead of on its former path.
    RegCloseKey(key);
    if (!IsValidKeyPath(path))
        return EINVAL;
    const std::filesystem::path file = RegistryFilePath();
    RegistryDocument doc;
    int err = ReadRegistryFile(file, doc);
    if (!err && KeyExists(doc, path))
        return 0; // an existing key is opened without waiting for the lock
    // When creating, a read error is not final: UpdateRegistryFile reads the file again and has
    // its own handling for one beyond the size limit.
    if (!create)
        return err ? err : ENOENT;
    return UpdateRegistryFile(file, [path](RegistryDocument& doc, bool& changed) {
        // AddKey looks again under the lock, so if another process has added the key since the
        // read above, nothing changes.
        changed = AddKey(doc, path);
        return 0;
    });
}

// The settings as they are now, for reading an open key.
int ReadForKey(const RegistryKey& key, RegistryDocument& doc)
{
    if (!key.IsOpen())
        return EBADF;
    return ReadRegistryFile(RegistryFilePath(), doc);
}

} // namespace

int RegOpenKey(std::string_view path, RegistryKey& key)
{
    const std::string copy(path); // `path` may be the key's own path, which opening clears
    int err = OpenedKey(copy, key, false);
    if (!err) {
        key.m_path = copy;
        key.m_open = true;
    }
    return err;
}

int RegCreateKey(std::string_view path, RegistryKey& key)
{
    const std::string copy(path);
    int err = OpenedKey(copy, key, true);
    if (!err) {
        key.m_path = copy;
        key.m_open = true;
    }
    return err;
}

int RegQueryValue(const RegistryKey& key, std::string_view name, std::string& data, std::size_t maxBytes)
{
    data.clear();
    RegistryDocument doc;
    if (int err = ReadForKey(key, doc))
        return err;
    const std::string* value = FindValue(doc, key.Path(), name);
    if (!value)
        return ENOENT;
    // The limit is inclusive: with maxBytes 4, "8080" is returned and a five-byte text gives
    // EOVERFLOW.
    if (value->size() > maxBytes)
        return EOVERFLOW;
    data = *value;
    return 0;
}

int RegGetValue(std::string_view path, std::string_view name, std::string& data, std::size_t maxBytes)
{
    data.clear();
    if (!IsValidKeyPath(path))
        return EINVAL;
    RegistryDocument doc;
    if (int err = ReadRegistryFile(RegistryFilePath(), doc))
        return err;
    // A missing key and a missing value both come back as null here, so KeyExists is not needed.
    const std::string* value = FindValue(doc, path, name);
    if (!value)
        return ENOENT;
    if (value->size() > maxBytes)
        return EOVERFLOW;
    data = *value;
    return 0;
}

int RegSetValue(const RegistryKey& key, std::string_view name, std::string_view data)
{
    if (!key.IsOpen())
        return EBADF;
    if (data.find('\0') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return EINVAL;
    const std::string path = key.Path();
    return UpdateRegistryFile(RegistryFilePath(), [&](RegistryDocument& doc, bool& changed) {
        // If the key's section has gone from the file since the key was opened, SetValue adds it
        // again.
        changed = SetValue(doc, path, name, data);
        return 0;
    });
}

int RegSetValues(const RegistryKey& key, const std::vector<std::pair<std::string, std::string>>& values)
{
    if (!key.IsOpen())
        return EBADF;
    for (const auto& [name, data] : values)
        if (data.find('\0') != std::string::npos || name.find('\0') != std::string::npos)
            return EINVAL;
    const std::string path = key.Path();
    return UpdateRegistryFile(RegistryFilePath(), [&](RegistryDocument& doc, bool& changed) {
        changed = false;
        for (const auto& [name, data] : values)
            changed = SetValue(doc, path, name, data) || changed;
        return 0;
    });
}

int RegDeleteValue(const RegistryKey& key, std::string_view name)
{
    if (!key.IsOpen())
        return EBADF;
    const std::string path = key.Path();
    return UpdateRegistryFile(RegistryFilePath(), [&](RegistryDocument& doc, bool& changed) {
        changed = DeleteValue(doc, path, name);
        // The nonzero result cancels the update, so a missing value causes no rewrite.
        return changed ? 0 : ENOENT;
    });
}

int RegEnumValueNames(const RegistryKey& key, std::vector<std::string>& names)
{
    names.clear();
    RegistryDocument doc;
    if (int err = ReadForKey(key, doc))
        return err;
    names = ValueNames(doc, key.Path());
    return 0;
}

int RegEnumValues(const RegistryKey& key, std::vector<std::pair<std::string, std::string>>& values)
{
    values.clear();
    RegistryDocument doc;
    if (int err = ReadForKey(key, doc))
        return err;
    values = Values(doc, key.Path());
    return 0;
}

void RegCloseKey(RegistryKey& key)
{
    key.m_path.clear();
    key.m_open = false;
}

} // namespace fw::platform
