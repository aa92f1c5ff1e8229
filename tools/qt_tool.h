#pragma once

#include "command.h"

#include <filesystem>
#include <optional>
#include <string_view>

// fretwise-tool loads no Qt, so that its engine commands start at once. The commands that need
// Qt run in a second program, fretwise-tool-qt, to which it hands them over.
namespace fw::tool {

inline constexpr std::string_view kQtToolName = "fretwise-tool-qt";

// The one place that finds fretwise-tool-qt: beside this program (the build tree), else in the
// folder an install puts it in (FW_QT_TOOL_RELATIVE_DIR from this program's folder). None when
// neither holds a program of that name that may be run.
std::optional<std::filesystem::path> FindQtTool();

// Runs `command` with `args` in fretwise-tool-qt in place of this process, so that its output,
// messages and exit status are the command's own. Returns only when that program cannot be found
// or started, after saying so on standard error: the status is then 1.
int HandOverToQtTool(std::string_view command, Args args);

} // namespace fw::tool
