#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// The pieces every fretwise-tool subcommand shares.
namespace fw::tool {

// Thrown for anything the user got wrong or that cannot be read: main() prints
// "fretwise-tool: <what>" on standard error, writes nothing to standard output and exits with 2.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The arguments after the subcommand's name.
using Args = std::span<const std::string_view>;

// A subcommand: its name, its usage text (printed for --help) and what runs it. Run returns the
// exit status; output is written only after the work has succeeded.
struct Command
{
    std::string_view name;
    std::string_view usage;
    int (*run)(Args);
};

// The commands of this program in the order its --help lists them. fretwise-tool runs the engine
// commands itself and hands those that need Qt over to fretwise-tool-qt, which runs only these.
std::span<const Command* const> ToolCommands();

} // namespace fw::tool
