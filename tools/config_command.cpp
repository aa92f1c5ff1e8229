/*
 * Makes one pass over a file's entries: the text is read whole and split into lines, and a line
 * that parses as an entry is either refused or handed to the settings at once. What was written
 * and what was refused is gathered in two strings and reported after the last line, on standard
 * output and standard error. Nothing is undone, so values written before a refusal stay in the
 * settings.
 */
#include "command.h"
#include "standard_output.h"
#include "support/settings_store.h"
#include "update/logic/config_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

// `fretwise-tool config FILE`: a configuration file read from disk and copied into the settings
// by the same rules as the one every start fetches from the maker's server.
namespace fw::tool {
namespace {

int RunConfig(Args args)
{
    if (args.empty())
        throw UsageError("config: missing FILE");
    if (args.size() > 1)
        throw UsageError("config: unexpected argument '" + std::string(args[1]) + "'");
    const std::string file(args[0]);
    // Binary mode keeps carriage returns, which belong to the value.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fretwise-tool: config: cannot read '%s': %s\n", file.c_str(),
                     std::strerror(errno));
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        std::fprintf(stderr, "fretwise-tool: config: cannot read '%s'\n", file.c_str());
        return 1;
    }

    std::string written;
    std::string refused;
    // A name that comes twice is passed on and printed twice.
    for (const std::string& line : SplitConfigLines(text)) {
        const auto entry = ParseConfigEntry(line);
        if (!entry)
            continue;
        // Tested before the store is called, so an entry the update owns never reaches the
        // settings; the loop goes on to the next line either way.
        if (!IsConfigWritable(entry->name))
            refused +=
                "fretwise-tool: config: '" + entry->name + "' is not written: it belongs to the update\n";
        else if (SetRegistryString(kProductKey, entry->name, entry->value))
            written += entry->name + "=" + entry->value + "\n";
        else
            refused += "fretwise-tool: config: '" + entry->name + "' is not written (longer than " +
                       std::to_string(kMaxRegistryText) + " bytes, or the settings cannot be written)\n";
    }
    WriteStandardOutput(written);
    std::fputs(refused.c_str(), stderr);
    // One refused entry is enough for status 1, even when others were written; a file without
    // entries gives 0.
    return refused.empty() ? 0 : 1;
}

} // namespace

extern const Command kConfigCommand{
    "config",
    "usage: fretwise-tool config FILE\n"
    "Reads a configuration file as the program reads the one it fetches at every start, and writes\n"
    "its entries into the settings (the product key SOFTWARE\\Quillon\\Fretwise). A line that begins\n"
    "with ! is an entry: the name up to the first =, the value after it to the end of the line;\n"
    "nothing is trimmed, a carriage return before the line feed stays, other lines are ignored.\n"
    "Prints each value written as NAME=VALUE, one a line. The update hand-over values UpdateSource\n"
    "and UpdateDestination are never written. Exits 0, or 1 when the file cannot be read or a\n"
    "value was not written (said on standard error).\n",
    RunConfig};

} // namespace fw::tool
