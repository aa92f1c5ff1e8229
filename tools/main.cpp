#include "command.h"
#include "resources/product.h"
#include "standard_output.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

using fw::tool::Command;

std::string Usage()
{
    std::string usage = "usage: fretwise-tool COMMAND [ARGS...]\n"
                        "       fretwise-tool COMMAND --help\n"
                        "       fretwise-tool --version\n\n"
                        "Commands:\n";
    for (const Command* command : fw::tool::ToolCommands()) {
        // "usage: fretwise-tool scan FILE" is listed as "scan FILE".
        std::string_view first = command->usage.substr(0, command->usage.find('\n'));
        constexpr std::string_view prefix = "usage: fretwise-tool ";
        if (first.starts_with(prefix))
            first.remove_prefix(prefix.size());
        usage += "  " + std::string(first) + "\n";
    }
    usage += "\nExit status: 0 on success, 1 when something could not be read, written or reached\n"
             "(or a command found nothing to do), 2 for a usage error.\n";
    return usage;
}

// Takes a plain text, so that reporting a failed allocation needs no memory.
int Fail(const char* what, int status)
{
    std::fprintf(stderr, "fretwise-tool: %s\n", what);
    return status;
}

// Whether the arguments ask for help: --help or -h before any "--", after which every word is a
// value.
bool AsksForHelp(fw::tool::Args args)
{
    for (std::string_view arg : args) {
        if (arg == "--")
            return false;
        if (arg == "--help" || arg == "-h")
            return true;
    }
    return false;
}

int Run(const std::vector<std::string_view>& args)
{
    using fw::tool::kExitUsage;
    if (args.empty())
        return Fail("missing COMMAND (see fretwise-tool --help)", kExitUsage);
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        fw::tool::WriteStandardOutput(Usage());
        return 0;
    }
    if (args[0] == "--version") {
        fw::tool::WriteStandardOutput(std::string("fretwise-tool ") + fw::res::kVersionNumber + "\n");
        return 0;
    }
    for (const Command* command : fw::tool::ToolCommands()) {
        if (command->name != args[0])
            continue;
        const fw::tool::Args rest = fw::tool::Args(args).subspan(1);
        if (AsksForHelp(rest)) {
            fw::tool::WriteStandardOutput(command->usage);
            return 0;
        }
        return command->run(rest);
    }
    const std::string unknown = "unknown command '" + std::string(args[0]) + "' (see fretwise-tool --help)";
    return Fail(unknown.c_str(), kExitUsage);
}

} // namespace

int main(int argc, char** argv)
{
    // A closed pipe makes a write fail with EPIPE, reported like any failed write, instead of
    // ending the tool without a word.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    try {
        const int status = Run(args);
        if (std::fflush(stdout) != 0)
            return Fail("cannot write to standard output", fw::tool::kExitFailure);
        return status;
    } catch (const fw::tool::UsageError& error) {
        return Fail(error.what(), fw::tool::kExitUsage);
    } catch (const fw::tool::Failure& error) {
        return Fail(error.what(), fw::tool::kExitFailure);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory", fw::tool::kExitFailure);
    } catch (const std::exception& error) {
        return Fail(error.what(), fw::tool::kExitFailure);
    }
}
