/*
 * Runs a command-line tool through the shell and hands back what it printed and how it ended.
 * RunTool quotes each argument, reads standard output through a pipe and standard error from a
 * file in the scratch folder, which must already exist; ScratchFolder can make one.
 */
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fw::test {

struct ToolResult
{
    // Stays -1 when the pipe can't be opened or a signal ends the tool.
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline std::string Quoted(const std::string& arg)
{
    // Inside single quotes the shell expands nothing, so only a quote itself needs care: it's
    // becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : arg)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs fretwise-tool with the arguments and collects its exit status and both outputs. `shell`
// runs in the shell before the tool (limits, traps).
inline ToolResult RunTool(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                          const std::string& shell = "")
{
    // The tool replaces the shell through exec, so limits set before it still apply and the status
    // is its own. A non-empty `shell` must end with a separator such as a semicolon.
    std::string command = shell + " exec " + Quoted(FW_TOOL_PATH);
    for (const std::string& arg : args)
        command += " " + Quoted(arg);
    const auto errPath = scratch / "stderr.txt";
    command += " 2>" + Quoted(errPath.string());
    ToolResult result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    std::array<char, 4096> buffer;
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = ReadFileBytes(errPath);
    return result;
}

// A fresh folder for one test's files.
inline std::filesystem::path ScratchFolder(const std::string& name)
{
    auto folder =
        std::filesystem::temp_directory_path() / ("fretwise-" + name + "-" + std::to_string(::getpid()));
    // Clears leftovers, so a second call with the same name in one process empties the folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace fw::test
