// The commands of fretwise-tool-qt: those of fretwise-tool that need Qt.
#include "command.h"

#include <array>

namespace fw::tool {

extern const Command kDiagramCommand;
extern const Command kSearchCommand;
extern const Command kFetchCommand;

namespace {

const std::array kCommands{&kDiagramCommand, &kSearchCommand, &kFetchCommand};

} // namespace

std::span<const Command* const> ToolCommands()
{
    return kCommands;
}

} // namespace fw::tool
