#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fw::test {

// A fresh folder for one test, with the settings file, the XDG folders and HOME pointed into it.
// The previous environment comes back when it goes.
class TestEnvironment
{
public:
    TestEnvironment()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fretwise-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
        std::filesystem::create_directories(m_root / "home");
        Set("FRETWISE_REGISTRY", (m_root / "settings" / "registry.ini").string());
        Set("XDG_CONFIG_HOME", (m_root / "config").string());
        Set("XDG_DATA_HOME", (m_root / "data").string());
        // The log's state folder is the data folder here, so that a test finds the log beside the
        // files the program keeps there; tests of the state folder itself set it apart.
        Set("XDG_STATE_HOME", (m_root / "data").string());
        Set("HOME", (m_root / "home").string());
    }
    ~TestEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path RegistryFile() const { return m_root / "settings" / "registry.ini"; }
    std::filesystem::path DataFolder() const { return m_root / "data" / "fretwise"; }

    // Sets (or with nullopt unsets) a variable for the rest of the test.
    void Set(const std::string& name, std::optional<std::string> value)
    {
        // A name is saved on its first Set, so setting HOME again in a test still restores the
        // value from before construction.
        bool known = false;
        for (const auto& saved : m_saved)
            known = known || saved.first == name;
        if (!known) {
            // Copied before setenv can invalidate the pointer; nullopt keeps "unset" apart from
            // "empty".
            const char* old = std::getenv(name.c_str());
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::filesystem::path m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace fw::test
