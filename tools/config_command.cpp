/*
 * Copies the entries of a configuration file into the settings and reports what became of them.
 * ReadConfigText sorts the text into accepted entries, refused ones and a count of those dropped;
 * WriteRegistryStrings then stores the accepted ones and names any it left out. From these
 * RunConfig builds two texts, the stored values for standard output and the refusals for standard
 * error, and the second decides the exit status. A failure found before the write returns without
 * changing the settings.
 */
#include "command.h"
#include "standard_output.h"
#include "support/settings_store.h"
#include "update/logic/config_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// `fretwise-tool config FILE`: a configuration file read from disk and copied into the settings
// by the same rules as the one every start fetches from the maker's server.
namespace fw::tool {
namespace {

// Covers each reason with its own case and no default, so that a compiler that checks switches
// over enums can point out a reason added later. The empty text at the end is reached only by a
// value outside the cases.
std::string RefusalText(const RefusedConfigEntry& refused)
{
    switch (refused.why) {
    case ConfigRefusal::HandOver:
        return "'" + refused.name + "' is not written: it belongs to the update";
    case ConfigRefusal::ControlCharacter:
        return "'" + refused.name + "' is not written: its value holds a control character";
    case ConfigRefusal::OutOfRange:
        return "'" + refused.name + "' is not written: its value is out of range";
    }
    return {};
}

// Wrong arguments throw UsageError, which ends in status 2; trouble with the file, the settings or
// a single entry returns 1.
int RunConfig(Args args)
{
    if (args.empty())
        throw UsageError("config: missing FILE");
    if (args.size() > 1)
        throw UsageError("config: unexpected argument '" + std::string(args[1]) + "'");
    const std::string file(args[0]);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fretwise-tool: config: cannot read '%s': %s\n", file.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // One byte past the limit is enough to know that the file is too large.
    std::string text(kMaxConfigBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    // A file shorter than the buffer sets the end and fail flags, which is the normal case here,
    // so only bad() counts as a read error. gcount gives the real length: a file of 10 bytes
    // shrinks the text to 10.
    if (in.bad()) {
        std::fprintf(stderr, "fretwise-tool: config: cannot read '%s'\n", file.c_str());
        return 1;
    }
    const ConfigReader reader = ReadConfigText(text);
    // Checked before anything is written, so a file that is too large is refused as a whole and
    // not stored in part.
    if (reader.TooLarge()) {
        std::fprintf(stderr, "fretwise-tool: config: '%s' is too large (%s): nothing is written\n",
                     file.c_str(), reader.TooLargeReason().c_str());
        return 1;
    }

    std::vector<std::pair<std::string, std::string>> values;
    for (const ConfigEntry& entry : reader.Entries())
        values.emplace_back(entry.name, entry.value);
    std::vector<std::string> notWritten;
    // A result other than 0 means that nothing was stored. With 0 some names may still be in
    // notWritten, those whose value was too long, and they are reported further down.
    if (WriteRegistryStrings(kProductKey, values, &notWritten) != 0) {
        std::fprintf(stderr, "fretwise-tool: config: the settings cannot be written: nothing is written\n");
        return 1;
    }

    // Lists the accepted entries without those the settings left out, so that the output shows
    // stored values only.
    std::string written;
    for (const ConfigEntry& entry : reader.Entries())
        if (std::find(notWritten.begin(), notWritten.end(), entry.name) == notWritten.end())
            written += entry.name + "=" + entry.value + "\n";
    // Collects the complaints of all three sources: the reader's refusals, the values too long for
    // the settings and the entries past the limit. Staying empty is what makes the exit status 0.
    std::string refused;
    for (const RefusedConfigEntry& entry : reader.Refused())
        refused += "fretwise-tool: config: " + RefusalText(entry) + "\n";
    for (const std::string& name : notWritten)
        refused += "fretwise-tool: config: '" + name + "' is not written (longer than " +
                   std::to_string(kMaxRegistryText) + " bytes)\n";
    if (reader.Dropped() > 0)
        refused += "fretwise-tool: config: " + std::to_string(reader.Dropped()) + " entries past the first " +
                   std::to_string(kMaxConfigEntries) + " are not written\n";
    // Printed after the settings have changed, so each line names a value already stored.
    WriteStandardOutput(written);
    std::fputs(refused.c_str(), stderr);
    return refused.empty() ? 0 : 1;
}

} // namespace

// The limits in this text are typed out, not built from the constants, so a changed limit has to
// be changed here as well.
extern const Command kConfigCommand{
    "config",
    "usage: fretwise-tool config FILE\n"
    "Reads a configuration file as the program reads the one it fetches at every start, and writes\n"
    "its entries into the settings (the product key SOFTWARE\\Quillon\\Fretwise) in one change. A\n"
    "line that begins with ! is an entry: the name up to the first =, the value after it to the end\n"
    "of the line; nothing is trimmed but the carriage return of a CR LF line end, other lines are\n"
    "ignored. A value holding a control character is not written, nor a DownloadStallSeconds outside\n"
    "1 to 300 or a StartupStallSeconds outside 1 to 20, nor the update hand-over values\n"
    "(UpdateSource, UpdateDestination, UpdateSize, UpdateSHA256); at most 4096 entries are taken,\n"
    "and a file of more than 256 KB, or with a line of more than 4 KB, writes nothing. Prints each\n"
    "value written as NAME=VALUE, one a line. Exits 0, or 1 when the file cannot be read or a value\n"
    "was not written (said on standard error).\n",
    RunConfig};

} // namespace fw::tool
