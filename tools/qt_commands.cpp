// The commands of fretwise-tool-qt: those of fretwise-tool that need Qt, or libraries that
// fretwise-tool does not load (libsodium).
#include "command.h"

#include <array>

namespace fw::tool {

extern const Command kDiagramCommand;
extern const Command kSearchCommand;
extern const Command kSongbookCommand;
extern const Command kKeygenCommand;
extern const Command kSignUpdateCommand;
extern const Command kFetchCommand;

namespace {

const std::array kCommands{&kDiagramCommand, &kSearchCommand,     &kSongbookCommand,
                           &kKeygenCommand,  &kSignUpdateCommand, &kFetchCommand};

} // namespace

std::span<const Command* const> ToolCommands()
{
    return kCommands;
}

} // namespace fw::tool
