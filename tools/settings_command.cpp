#include "command.h"
#include "platform/registry_functions.h"
#include "support/settings_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// `fretwise-tool settings`: the settings as a registry editor shows them, through the same three
// functions the program uses.
namespace fw::tool {
namespace {

struct SettingsArgs
{
    std::string key = kProductKey;
    std::vector<std::string> words; // the verb and its operands
};

SettingsArgs ParseSettingsArgs(Args args)
{
    SettingsArgs parsed;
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
            parsed.key = arg.substr(6);
        } else if (options && arg.starts_with("--")) {
            throw UsageError("settings: unknown option '" + std::string(arg) + "'");
        } else {
            parsed.words.emplace_back(arg);
        }
    }
    if (parsed.words.empty())
        throw UsageError("settings: missing get, set, delete or list");
    return parsed;
}

void ExpectOperands(const SettingsArgs& args, std::size_t count, const char* names)
{
    const std::string& verb = args.words[0];
    if (args.words.size() < count + 1)
        throw UsageError("settings " + verb + ": missing " + names);
    if (args.words.size() > count + 1)
        throw UsageError("settings " + verb + ": unexpected argument '" + args.words[count + 1] + "'");
}

void WriteOut(const std::string& bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        throw UsageError("cannot write to standard output");
}

int RunSettings(Args rawArgs)
{
    const SettingsArgs args = ParseSettingsArgs(rawArgs);
    const std::string& verb = args.words[0];
    if (verb == "get") {
        ExpectOperands(args, 1, "NAME");
        std::string value;
        if (!GetRegistryString(args.key, args.words[1], value))
            return 1;
        WriteOut(value + "\n");
        return 0;
    }
    if (verb == "set") {
        ExpectOperands(args, 2, "NAME VALUE");
        return SetRegistryString(args.key, args.words[1], args.words[2]) ? 0 : 1;
    }
    if (verb == "delete") {
        ExpectOperands(args, 1, "NAME");
        return DeleteRegistryValue(args.key, args.words[1]) ? 0 : 1;
    }
    if (verb == "list") {
        ExpectOperands(args, 0, "");
        platform::RegistryKey key;
        int err = platform::RegOpenKey(args.key, key);
        if (err == ENOENT)
            return 0; // a key that does not exist holds no values
        std::vector<std::string> names;
        if (!err)
            err = platform::RegEnumValueNames(key, names);
        platform::RegCloseKey(key);
        if (err)
            throw UsageError("settings list: cannot read key '" + args.key + "': " + std::strerror(err));
        std::string out;
        for (const std::string& name : names) {
            std::string value;
            GetRegistryString(args.key, name, value); // a value that is not set lists as empty
            out += name + "=" + value + "\n";
        }
        WriteOut(out);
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
    "$XDG_CONFIG_HOME/fretwise/registry.ini). get prints the value and exits 0, or exits 1 when it is\n"
    "not set (absent or empty); set and delete exit 0 when they succeeded, else 1 (delete: 1 when\n"
    "the key exists without that value); list prints every value of the key as NAME=VALUE, one a\n"
    "line, in the file's order (the unnamed value with an empty NAME). -- ends the options.\n",
    RunSettings};

} // namespace fw::tool
