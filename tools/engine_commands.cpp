// The commands of fretwise-tool: the engine's, run here, and those that need Qt, handed over to
// fretwise-tool-qt.
#include "command.h"
#include "diagram_usage.h"
#include "fetch_usage.h"
#include "qt_tool.h"
#include "search_usage.h"
#include "songbook_usage.h"
#include "update_usage.h"

#include <array>

namespace fw::tool {

// These stand in fw::tool, outside the unnamed namespace below, so that the names link to
// definitions in other source files. A const object has internal linkage unless it is declared
// extern, so each definition needs extern too.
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
// The capo advisor.
extern const Command kCapoCommand;
// The song in numbers.
extern const Command kNumbersCommand;
// The ChordPro conversions.
extern const Command kChordProCommand;
extern const Command kChordsOverLyricsCommand;

namespace {

// The command word is passed again because main.cpp strips it before calling run, so args holds
// only what follows it. A return from here means that the hand-over failed, and the status goes
// back as this program's own.
int RunDiagramInQtTool(Args args)
{
    return HandOverToQtTool("diagram", args);
}

// The usage is kept here so that "diagram --help" is answered without starting the second program.
const Command kDiagramHandOver{"diagram", kDiagramUsage, RunDiagramInQtTool};

int RunSearchInQtTool(Args args)
{
    return HandOverToQtTool("search", args);
}

const Command kSearchHandOver{"search", kSearchUsage, RunSearchInQtTool};

int RunSongbookInQtTool(Args args)
{
    return HandOverToQtTool("songbook", args);
}

const Command kSongbookHandOver{"songbook", kSongbookUsage, RunSongbookInQtTool};

// Signing new versions needs libsodium, which fretwise-tool does not load.
int RunKeygenInQtTool(Args args)
{
    return HandOverToQtTool("keygen", args);
}

int RunSignUpdateInQtTool(Args args)
{
    return HandOverToQtTool("sign-update", args);
}

const Command kKeygenHandOver{"keygen", kKeygenUsage, RunKeygenInQtTool};
const Command kSignUpdateHandOver{"sign-update", kSignUpdateUsage, RunSignUpdateInQtTool};

int RunFetchInQtTool(Args args)
{
    return HandOverToQtTool("fetch", args);
}

const Command kFetchHandOver{"fetch", kFetchUsage, RunFetchInQtTool};

// clang-format off
const std::array kCommands{
    &kScanCommand,     &kTransposeCommand, &kLowerCommand,     &kKeyCommand,     &kShapeCommand,
    &kDiagramHandOver, &kRenderCommand,    &kSettingsCommand,  &kConfigCommand,  &kResultsCommand,
    &kQueryCommand,    &kSearchHandOver,   &kSongbookHandOver, &kKeygenHandOver, &kSignUpdateHandOver,
    &kCapoCommand,     &kFetchHandOver,
    &kNumbersCommand,
    &kChordProCommand, &kChordsOverLyricsCommand,
};
// clang-format on

} // namespace

// The span refers to a static array, so it stays valid until the program ends. Commands are looked
// up and listed in the array's order. qt_commands.cpp defines the same function, so a program can
// link only one of the two.
std::span<const Command* const> ToolCommands()
{
    return kCommands;
}

} // namespace fw::tool
