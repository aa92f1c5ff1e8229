// The commands of fretwise-tool-qt: those of fretwise-tool that need Qt.
#include "command.h"

#include <array>

namespace fw::tool {

extern const Command kDiagramCommand;
extern const Command kSearchCommand;

namespace {

const std::array kCommands{&kDiagramCommand, &kSearchCommand};

} // namespace

std::span<const Command* const> ToolCommands()
{
    return kCommands;
}

} // namespace fw::tool
