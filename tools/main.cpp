#include "command.h"

#include <array>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace fw::tool {
extern const Command kScanCommand;
extern const Command kTransposeCommand;
extern const Command kLowerCommand;
extern const Command kKeyCommand;
extern const Command kShapeCommand;
extern const Command kRenderCommand;
extern const Command kDiagramCommand;
extern const Command kSettingsCommand;
extern const Command kConfigCommand;
extern const Command kResultsCommand;
extern const Command kQueryCommand;
extern const Command kSearchCommand;
} // namespace fw::tool

namespace {

using fw::tool::Command;

const std::array kCommands{
    &fw::tool::kScanCommand,    &fw::tool::kTransposeCommand, &fw::tool::kLowerCommand,
    &fw::tool::kKeyCommand,     &fw::tool::kShapeCommand,     &fw::tool::kDiagramCommand,
    &fw::tool::kRenderCommand,  &fw::tool::kSettingsCommand,  &fw::tool::kConfigCommand,
    &fw::tool::kResultsCommand, &fw::tool::kQueryCommand,     &fw::tool::kSearchCommand,
};

void PrintUsage()
{
    std::string usage = "usage: fretwise-tool COMMAND [ARGS...]\n"
                        "       fretwise-tool COMMAND --help\n\n"
                        "Commands:\n";
    for (const Command* command : kCommands) {
        // "usage: fretwise-tool scan FILE" is listed as "scan FILE".
        std::string_view first = command->usage.substr(0, command->usage.find('\n'));
        constexpr std::string_view prefix = "usage: fretwise-tool ";
        if (first.starts_with(prefix))
            first.remove_prefix(prefix.size());
        usage += "  " + std::string(first) + "\n";
    }
    std::fputs(usage.c_str(), stdout);
}

int Fail(const std::string& what)
{
    std::fprintf(stderr, "fretwise-tool: %s\n", what.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty())
        return Fail("missing COMMAND (see fretwise-tool --help)");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintUsage();
        return 0;
    }
    for (const Command* command : kCommands) {
        if (command->name != args[0])
            continue;
        const fw::tool::Args rest = fw::tool::Args(args).subspan(1);
        for (std::string_view arg : rest) {
            if (arg == "--help" || arg == "-h") {
                std::fputs(std::string(command->usage).c_str(), stdout);
                return 0;
            }
        }
        try {
            return command->run(rest);
        } catch (const fw::tool::UsageError& error) {
            return Fail(error.what());
        } catch (const std::exception& error) {
            return Fail(error.what());
        }
    }
    return Fail("unknown command '" + std::string(args[0]) + "' (see fretwise-tool --help)");
}
