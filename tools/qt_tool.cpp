/*
 * Builds paths from the location of the running executable, not from PATH or the current folder,
 * and replaces this process with the first program found there. FindQtTool reports nothing itself;
 * HandOverToQtTool turns its empty result into a message and a status. A successful execv never
 * returns, so a return from the hand-over means failure.
 */
#include "qt_tool.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fw::tool {

std::optional<std::filesystem::path> FindQtTool()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::nullopt;
    const std::filesystem::path folder = self.parent_path();
    const std::filesystem::path candidates[] = {
        folder / kQtToolName,
        (folder / FW_QT_TOOL_RELATIVE_DIR / kQtToolName).lexically_normal(),
    };
    // The file test is needed because X_OK also succeeds for a folder that may be searched.
    for (const std::filesystem::path& candidate : candidates)
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return std::nullopt;
}

int HandOverToQtTool(std::string_view command, Args args)
{
    const std::optional<std::filesystem::path> program = FindQtTool();
    if (!program) {
        std::fprintf(
            stderr,
            "fretwise-tool: %.*s needs %.*s, which is not installed (beside fretwise-tool or in %s)\n",
            static_cast<int>(command.size()), command.data(), static_cast<int>(kQtToolName.size()),
            kQtToolName.data(), FW_QT_TOOL_RELATIVE_DIR);
        return kExitFailure;
    }
    std::vector<std::string> words{"fretwise-tool", std::string(command)};
    for (std::string_view arg : args)
        words.emplace_back(arg);
    // Pointers are taken only after words is complete, since growing it would move the strings.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // execv discards what stdio still buffers, so it is flushed first.
    std::fflush(nullptr);
    ::execv(program->c_str(), argv.data());
    std::fprintf(stderr, "fretwise-tool: cannot start %s: %s\n", program->c_str(), std::strerror(errno));
    return kExitFailure;
}

} // namespace fw::tool
