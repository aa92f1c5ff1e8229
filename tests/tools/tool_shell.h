#pragma once

// fretwise-tool run as a user runs it from a shell: the real binary (FW_TOOL_PATH) on real files in a
// folder of the test's own, its standard streams in files there.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fw::test {

struct ToolRun
{
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ToolShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("fretwise-tool-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Writes `bytes` to a file of the folder; its path.
    std::string File(const std::string& name, const std::string& bytes)
    {
        const auto path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // Runs a shell command line, standard input from `input`; `redirect` comes last on the line,
    // after the test's own redirections.
    ToolRun Shell(const std::string& command, const std::string& input = "", const std::string& redirect = "")
    {
        const auto in = m_dir / "stdin", out = m_dir / "stdout", err = m_dir / "stderr";
        std::ofstream(in, std::ios::binary) << input;
        const std::string line =
            command + " <" + in.string() + " >" + out.string() + " 2>" + err.string() + " " + redirect;
        const int raw = std::system(line.c_str());
        return ToolRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
    }

    // Runs the tool with `arguments` (already quoted for the shell).
    ToolRun Tool(const std::string& arguments, const std::string& input = "",
                 const std::string& redirect = "")
    {
        return Shell(std::string(FW_TOOL_PATH) + " " + arguments, input, redirect);
    }

    std::filesystem::path m_dir;
};

} // namespace fw::test
