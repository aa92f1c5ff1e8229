/*
 * Reads, changes and lists the text values under one key of the settings. ParseSettingsArgs splits
 * the command line into a key path and words, the first of which is the verb. RunSettings branches
 * on that verb, has ExpectOperands check the number of operands before the settings are touched,
 * and turns error numbers into messages with the help of Problem. Getting, setting and deleting
 * take the key path and name in one call, while listing opens the key, enumerates it and closes it
 * again.
 */
#include "command.h"
#include "platform/registry_file.h"
#include "platform/registry_functions.h"
#include "standard_output.h"
#include "support/settings_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// `fretwise-tool settings`: the settings as a registry editor shows them, through the same three
// functions the program uses.
namespace fw::tool {
namespace {

// Once ParseSettingsArgs has returned one, `words` holds at least the verb and `key` has passed
// IsValidKeyPath; the other functions use words[0] without a check.
struct SettingsArgs
{
    std::string key = kProductKey;
    std::vector<std::string> words; // the verb and its operands
};

SettingsArgs ParseSettingsArgs(Args args)
{
    SettingsArgs parsed;
    // Turns false at the first `--`, after which every argument is a word. `set NAME -- --x` gives
    // the words set, NAME and --x, so a value may look like an option; a second `--` is a word
    // too.
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--key") {
            if (i + 1 >= args.size())
                throw UsageError("settings: --key needs a key path");
            parsed.key = args[++i];
        } else if (options && arg.starts_with("--key=")) {
            // 6 is the length of `--key=`. With nothing after it the path is empty, and the check
            // after the loop decides on it.
            parsed.key = arg.substr(6);
        } else if (options && arg.starts_with("--")) {
            throw UsageError("settings: unknown option '" + std::string(arg) + "'");
        } else {
            // A single dash does not make an option, so `set NAME -5` works without `--`.
            parsed.words.emplace_back(arg);
        }
    }
    if (parsed.words.empty())
        throw UsageError("settings: missing get, set, delete or list");
    // Checked after the loop, so when --key is repeated only the last path counts.
    if (!platform::IsValidKeyPath(parsed.key))
        throw UsageError("settings: '" + parsed.key +
                         "' is not a key path (names joined by single backslashes)");
    return parsed;
}

void ExpectOperands(const SettingsArgs& args, std::size_t count, const char* names)
{
    // `count` leaves out the verb, hence the + 1: set expects 2 operands and so 3 words. With a
    // fourth, words[3] is the first one too many and is named in the message.
    const std::string& verb = args.words[0];
    if (args.words.size() < count + 1)
        throw UsageError("settings " + verb + ": missing " + names);
    if (args.words.size() > count + 1)
        throw UsageError("settings " + verb + ": unexpected argument '" + args.words[count + 1] + "'");
}

// Why a call of the settings store failed, in words.
std::string Problem(int err, bool writing)
{
    const std::string file = platform::RegistryFilePath().string();
    switch (err) {
    case ETIMEDOUT:
        return "the settings file " + file + " is locked by another process";
    // The only case where `writing` matters: a write would make the file too large, a read finds
    // it too large already.
    case EFBIG:
        return writing ? "the settings file " + file + " would grow beyond " +
                             std::to_string(platform::kMaxRegistryFileBytes) + " bytes"
                       : "the settings file " + file + " is larger than " +
                             std::to_string(platform::kMaxRegistryFileBytes) + " bytes";
    case EINVAL:
        return "the settings file " + file + " is not a regular file";
    default:
        return file + ": " + std::strerror(err);
    }
}

int RunSettings(Args rawArgs)
{
    const SettingsArgs args = ParseSettingsArgs(rawArgs);
    const std::string& verb = args.words[0];
    if (verb == "get") {
        ExpectOperands(args, 1, "NAME");
        std::string value;
        // Returns instead of throwing Failure, so no message appears and a script can tell from
        // the exit code alone.
        if (!GetRegistryString(args.key, args.words[1], value))
            return kExitFailure;
        WriteStandardOutput(value + "\n");
        return 0;
    }
    if (verb == "set") {
        ExpectOperands(args, 2, "NAME VALUE");
        const std::string& name = args.words[1];
        const int err = WriteRegistryString(args.key, name, args.words[2]);
        // Handled ahead of Problem, which words troubles with the file, whereas this one lies in
        // the value.
        if (err == EOVERFLOW)
            throw Failure("settings set: the value is longer than " + std::to_string(kMaxRegistryText) +
                          " bytes; '" + name + "' keeps its value");
        if (err)
            throw Failure("settings set: cannot set '" + name + "': " + Problem(err, true));
        return 0;
    }
    if (verb == "delete") {
        ExpectOperands(args, 1, "NAME");
        const std::string& name = args.words[1];
        const int err = RemoveRegistryValue(args.key, name);
        // Here the number means a missing value. Left to Problem it would come out as the system's
        // text for a missing file.
        if (err == ENOENT)
            throw Failure("settings delete: the key '" + args.key + "' has no value '" + name + "'");
        if (err)
            throw Failure("settings delete: cannot delete '" + name + "': " + Problem(err, true));
        return 0;
    }
    if (verb == "list") {
        // With no operands expected, only the check for a surplus argument can fail, so the empty
        // name is never shown.
        ExpectOperands(args, 0, "");
        platform::RegistryKey key;
        int err = platform::RegOpenKey(args.key, key);
        if (err == ENOENT)
            return 0; // a key that does not exist holds no values
        std::vector<std::pair<std::string, std::string>> values;
        // Enumerating is tried only on a key that opened. Both steps leave their result in `err`,
        // so one check below serves them.
        if (!err)
            err = platform::RegEnumValues(key, values);
        // Closed before the error is thrown, so that a failed enumeration does not leave the key
        // open.
        platform::RegCloseKey(key);
        if (err)
            throw Failure("settings list: cannot read key '" + args.key + "': " + Problem(err, false));
        // Collected first and written in one go, after all reading has succeeded; a failed list
        // prints no values.
        std::string out;
        // The limit itself is allowed: a value of exactly kMaxRegistryText bytes is listed in
        // full.
        for (const auto& [name, data] : values) {
            // A value that is not set (too long to read) lists as empty, as the program sees it.
            out += name + "=" + (data.size() > kMaxRegistryText ? std::string() : data) + "\n";
        }
        WriteStandardOutput(out);
        return 0;
    }
    throw UsageError("settings: unknown action '" + verb + "' (get, set, delete or list)");
}

} // namespace

extern const Command kSettingsCommand{
    "settings",
    "usage: fretwise-tool settings [--key PATH] get NAME | set NAME VALUE | delete NAME | list\n"
    "Reads and changes the program's settings, the text values under the key PATH (by default\n"
    "SOFTWARE\\Quillon\\Fretwise) in the settings file ($FRETWISE_REGISTRY, else\n"
    "$XDG_CONFIG_HOME/fretwise/registry.ini). get prints the value and exits 0, or exits 1 without a\n"
    "word when it is not set (absent or empty); set and delete exit 0 when they succeeded, else 1\n"
    "with the reason (delete: also when the key exists without that value); list prints every value\n"
    "of the key as NAME=VALUE, one a line, in the file's order (the unnamed value with an empty\n"
    "NAME). -- ends the options. Usage errors exit 2.\n",
    RunSettings};

} // namespace fw::tool
