// The commands of fretwise-tool: the engine's, run here, and those that need Qt, handed over to
// fretwise-tool-qt.
#include "command.h"
#include "diagram_usage.h"
#include "qt_tool.h"
#include "search_usage.h"

#include <array>

namespace fw::tool {

extern const Command kScanCommand;
extern const Command kTransposeCommand;
extern const Command kLowerCommand;
extern const Command kKeyCommand;
extern const Command kShapeCommand;
extern const Command kRenderCommand;
extern const Command kSettingsCommand;
extern const Command kConfigCommand;
extern const Command kResultsCommand;
extern const Command kQueryCommand;
extern const Command kNumbersCommand;

namespace {

int RunDiagramInQtTool(Args args)
{
    return HandOverToQtTool("diagram", args);
}

const Command kDiagramHandOver{"diagram", kDiagramUsage, RunDiagramInQtTool};

int RunSearchInQtTool(Args args)
{
    return HandOverToQtTool("search", args);
}

const Command kSearchHandOver{"search", kSearchUsage, RunSearchInQtTool};

// clang-format off
const std::array kCommands{
    &kScanCommand,   &kTransposeCommand, &kLowerCommand,  &kKeyCommand,     &kShapeCommand, &kDiagramHandOver,
    &kRenderCommand, &kSettingsCommand,  &kConfigCommand, &kResultsCommand, &kQueryCommand, &kSearchHandOver,
    &kNumbersCommand,
};
// clang-format on

} // namespace

std::span<const Command* const> ToolCommands()
{
    return kCommands;
}

} // namespace fw::tool
