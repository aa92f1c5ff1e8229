/*
 * Runs the settings command of the real tool as a child process and compares its exit code, output
 * and error text with what the settings store functions see in the same settings file. Values
 * written on one side are read back on the other, so both must agree on names, limits and keys.
 * Across the tests, 0 means done, 1 means that the request could not be met and 2 means wrong use.
 * A table of wrong command lines covers the usage messages.
 */
#include "param_names.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "support/run_process.h"
#include "support/settings_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace fw {
namespace {

class SettingsToolTest : public ::testing::Test
{
protected:
    // Puts the program path and the command word before the given words; the list is taken by
    // value so that it can be extended. The child inherits this process's environment, so changes
    // made through env before the call reach the tool too.
    test::ProcessResult Tool(std::vector<std::string> args)
    {
        args.insert(args.begin(), {FW_TOOL_PATH, "settings"});
        return test::RunProcess(args);
    }

    test::TestEnvironment env;
};

TEST_F(SettingsToolTest, SetGetDeleteThroughTheProgramsFunctions)
{
    test::ProcessResult r = Tool({"set", "MIDI Device", "Synth 1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    std::string value;
    ASSERT_TRUE(GetRegistryString(kProductKey, "MIDI Device", value));
    EXPECT_EQ(value, "Synth 1");

    // Now the other way round: the store writes and the tool reads, adding a line feed to the
    // value.
    ASSERT_TRUE(SetRegistryString(kProductKey, "FRWPort", "80"));
    r = Tool({"get", "FRWPort"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "80\n");

    r = Tool({"delete", "FRWPort"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(GetRegistryString(kProductKey, "FRWPort", value));
    r = Tool({"delete", "FRWPort"}); // the key exists, the value no longer
    EXPECT_EQ(r.exitCode, 1);
    r = Tool({"--key", "SOFTWARE\\Nobody", "delete", "FRWPort"}); // no key: nothing to delete
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(SettingsToolTest, GetOfAValueNotSetExitsOneSilently)
{
    // An emptied value and one never written must look the same to get: exit code 1 with no text
    // on either stream, so that a script can test for a setting by the code alone.
    ASSERT_TRUE(SetRegistryString(kProductKey, "Alert", ""));
    for (const char* name : {"Alert", "URL"}) {
        test::ProcessResult r = Tool({"get", name});
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(SettingsToolTest, OverlongValueIsRefused)
{
    // 260 bytes is one too many and 259 is the longest value accepted, the same limit the store
    // has. The refusal exits with 1, not 2, because the command line itself was well formed.
    test::ProcessResult r = Tool({"set", "URL", std::string(260, 'u')});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "fretwise-tool: settings set: the value is longer than 259 bytes; 'URL' keeps its value\n");
    r = Tool({"set", "URL", std::string(259, 'u')});
    EXPECT_EQ(r.exitCode, 0);
    r = Tool({"get", "URL"});
    EXPECT_EQ(r.out, std::string(259, 'u') + "\n");
}

TEST_F(SettingsToolTest, ListShowsEveryValueInFileOrder)
{
    // The expected list follows the order of these writes, not the alphabet. The last entry has an
    // empty name and so prints as an equals sign followed by its value.
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"FRWServer", "host"}, {"Alert", "x"}, {"MIDI Device", "Synth"}, {"", "unnamed"}})
        ASSERT_TRUE(SetRegistryString(kProductKey, name, value));
    // Clearing keeps the entry in its second place instead of removing it or moving it to the end.
    ASSERT_TRUE(SetRegistryString(kProductKey, "Alert", "")); // cleared values list as empty
    // Stored under a different key, so it must not appear in the first list.
    ASSERT_TRUE(SetRegistryString(kDataDirectoryKey, kDataDirectoryValue, "D:\\Logs"));

    test::ProcessResult r = Tool({"list"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "FRWServer=host\nAlert=\nMIDI Device=Synth\n=unnamed\n");

    r = Tool({"--key", kDataDirectoryKey, "list"});
    EXPECT_EQ(r.out, "DataDirectory=D:\\Logs\n");
    // The key can also be joined to the option with an equals sign. A key that does not exist
    // lists as empty and is not an error.
    r = Tool({"--key=SOFTWARE\\Nobody", "list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(SettingsToolTest, KeyOptionAddressesAnotherKey)
{
    // The option is accepted after the action as well as before it.
    test::ProcessResult r = Tool({"set", "--key", kDataDirectoryKey, "DataDirectory", "/var/log/x"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string value;
    ASSERT_TRUE(GetRegistryString(kDataDirectoryKey, kDataDirectoryValue, value));
    EXPECT_EQ(value, "/var/log/x");
    // The same name under the product key must still be unset, which shows that the option
    // redirected the write and did not add a second one.
    EXPECT_FALSE(GetRegistryString(kProductKey, kDataDirectoryValue, value));

    r = Tool({"--", "set", "--odd name", "-1"}); // after --, words that look like options are operands
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(GetRegistryString(kProductKey, "--odd name", value));
    EXPECT_EQ(value, "-1");
    r = Tool({"--", "set", "Option", "-h"}); // and a help request is a value like any other
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    ASSERT_TRUE(GetRegistryString(kProductKey, "Option", value));
    EXPECT_EQ(value, "-h");
}

struct UsageCase
{
    std::vector<std::string> args;
    // The text without the program name in front and the line feed behind, which the test adds.
    const char* message;
};

class SettingsToolUsageTest : public SettingsToolTest, public ::testing::WithParamInterface<UsageCase>
{};

TEST_P(SettingsToolUsageTest, WrongUseExitsTwoWithAMessage)
{
    test::ProcessResult r = Tool(GetParam().args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("fretwise-tool: ") + GetParam().message + "\n");
}

// Each row breaks one rule. For example, get takes a single name, so in get A B the B is reported
// as unexpected, and a --key at the very end has no path after it. The doubled backslashes in the
// last row are C++ escapes for two real ones, which leave an empty name in the path.
INSTANTIATE_TEST_SUITE_P(
    Args, SettingsToolUsageTest,
    ::testing::Values(UsageCase{{}, "settings: missing get, set, delete or list"},
                      UsageCase{{"fetch", "X"},
                                "settings: unknown action 'fetch' (get, set, delete or list)"},
                      UsageCase{{"get"}, "settings get: missing NAME"},
                      UsageCase{{"set", "A"}, "settings set: missing NAME VALUE"},
                      UsageCase{{"get", "A", "B"}, "settings get: unexpected argument 'B'"},
                      UsageCase{{"list", "A"}, "settings list: unexpected argument 'A'"},
                      UsageCase{{"get", "A", "--key"}, "settings: --key needs a key path"},
                      UsageCase{{"--value", "get", "A"}, "settings: unknown option '--value'"},
                      UsageCase{{"--key", "SOFTWARE\\\\Twice", "set", "A", "1"},
                                "settings: 'SOFTWARE\\\\Twice' is not a key path (names joined by single "
                                "backslashes)"}),
    test::NumberedParamNames<UsageCase>([](const UsageCase& c) {
        // The cases have no description of their own, so the words of the command line are joined
        // to make one; the first case yields an empty text.
        std::string args;
        for (const std::string& arg : c.args)
            args += arg + " ";
        return args;
    }));

TEST_F(SettingsToolTest, FailedChangesSayWhy)
{
    // Creates the key. Without it the deletion below would find no key and succeed with exit code
    // 0.
    ASSERT_TRUE(SetRegistryString(kProductKey, "Other", "1"));
    test::ProcessResult r = Tool({"delete", "Absent"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "fretwise-tool: settings delete: the key 'SOFTWARE\\Quillon\\Fretwise' has no value "
                     "'Absent'\n");

    // A settings file that cannot be replaced: its folder is a file.
    test::WriteFileBytes(env.Root() / "plain-file", "not a folder");
    env.Set("FRETWISE_REGISTRY", (env.Root() / "plain-file" / "registry.ini").string());
    r = Tool({"set", "FRWPort", "80"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "fretwise-tool: settings set: cannot set 'FRWPort': " +
                         (env.Root() / "plain-file" / "registry.ini").string() + ": Not a directory\n");
}

// A process that holds the settings file's lock (flock locks belong to an open file, so a second
// open in this process competes like another process) makes a change fail after a bounded wait,
// with its reason, and the old value stays.
TEST_F(SettingsToolTest, AChangeWhileAnotherProcessHoldsTheLockFailsInBoundedTime)
{
    // Gives the failed change an old value to keep, which the get below reads while the lock is
    // still held.
    ASSERT_TRUE(SetRegistryString(kProductKey, "FRWPort", "80"));
    const std::string lockFile = env.RegistryFile().string() + ".lock";
    // Close-on-exec matters here: a flock lock lasts as long as any descriptor of the same open
    // file, so the tool must not carry this one along. The file is created if it does not exist
    // yet.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    test::ProcessResult r = Tool({"set", "FRWPort", "21"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "fretwise-tool: settings set: cannot set 'FRWPort': the settings file " +
                         env.RegistryFile().string() + " is locked by another process\n");
    r = Tool({"get", "FRWPort"}); // reading never waits
    EXPECT_EQ(r.out, "80\n");
    ::close(fd);
    // Closing the descriptor released the lock, so the same command now succeeds. That ties the
    // earlier failure to the lock and not to the arguments.
    r = Tool({"set", "FRWPort", "21"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(SettingsToolTest, UnreadableSettingsFileFailsTheList)
{
    // A folder in the place of the settings file cannot be read as one. This must be told apart
    // from a missing key, which lists as empty with exit code 0.
    std::filesystem::create_directories(env.RegistryFile());
    test::ProcessResult r = Tool({"list"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "fretwise-tool: settings list: cannot read key 'SOFTWARE\\Quillon\\Fretwise': " +
                         env.RegistryFile().string() + ": Is a directory\n");
}

} // namespace
} // namespace fw
