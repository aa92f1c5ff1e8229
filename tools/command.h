#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// The pieces every fretwise-tool subcommand shares.
namespace fw::tool {

// Thrown for anything the user got wrong on the command line (a missing or unknown argument, a
// value out of range): main() prints "fretwise-tool: <what>" on standard error, writes nothing to
// standard output and exits with 2.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Thrown when something could not be read, written or reached (a song file, an output file,
// standard output, the settings, a server): main() prints "fretwise-tool: <what>" on standard
// error and exits with 1. Running out of memory is reported the same way.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The exit statuses.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The arguments after the subcommand's name.
using Args = std::span<const std::string_view>;

// A subcommand: its name, its usage text (printed for --help) and what runs it. Run returns the
// exit status (or throws one of the errors above); output is written only after the work has
// succeeded.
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
