// fretwise-tool config, run as a user runs it: the real binary on a real file and settings file.
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "support/settings_store.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace fw {
namespace {

struct ConfigRun
{
    // Stays -1 when the program could not be started or did not exit normally, so it can't be
    // mistaken for an exit code.
    int status = -1;
    std::string out;
};

// The arguments go into a shell command as they stand, so callers must quote paths themselves.
// Error output is dropped; only standard output is collected.
ConfigRun Config(const std::string& arguments)
{
    ConfigRun run;
    std::FILE* pipe =
        popen((std::string(FW_TOOL_PATH) + " config " + arguments + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer;
    std::size_t got;
    // Reads to the end of the output before pclose, so the program isn't cut off while still
    // writing.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), got);
    // pclose returns a wait status, not the exit code, which has to be taken out of it.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Setting(const std::string& name)
{
    // The result is ignored on purpose of the checks below: a setting that is not set gives "".
    std::string value;
    GetRegistryString(kProductKey, name, value);
    return value;
}

TEST(ConfigCommandTest, WritesTheEntriesByTheProgramsRulesAndSaysWhichItWrote)
{
    test::TestEnvironment env;
    const auto file = env.Root() / "config.txt";
    // Only lines starting with "!" and holding "=" are entries, split at the first "=", so Alert
    // becomes "Hello=World". The last line counts without a line feed.
    test::WriteFileBytes(file, "# the catalogue\r\n"
                               "!SearchEngineCount=1\r\n"
                               "!SearchEngineServer1=search.fretwise.invalid\r\n"
                               "!Alert=Hello=World\n"
                               "FRWVersion=9\n"
                               "!NoEquals\n"
                               "!UpdateSource=/tmp/x\n"
                               "!Last=no line feed");
    const ConfigRun run = Config("'" + file.string() + "'");
    EXPECT_EQ(run.status, 1); // the hand-over value was refused
    // The carriage returns of the CR LF lines are line ends, not parts of their values.
    EXPECT_EQ(run.out, "SearchEngineCount=1\nSearchEngineServer1=search.fretwise.invalid\n"
                       "Alert=Hello=World\nLast=no line feed\n");
    EXPECT_EQ(Setting("SearchEngineCount"), "1");
    EXPECT_EQ(Setting("Alert"), "Hello=World");
    EXPECT_EQ(Setting("Last"), "no line feed");
    EXPECT_EQ(Setting("FRWVersion"), "");
    EXPECT_EQ(Setting("UpdateSource"), "");

    // With no refused entry the status is 0, and the new count replaces the stored 1.
    test::WriteFileBytes(file, "!SearchEngineCount=2\n");
    EXPECT_EQ(Config("'" + file.string() + "'").status, 0);
    EXPECT_EQ(Setting("SearchEngineCount"), "2");
}

TEST(ConfigCommandTest, UsageErrorsExitTwoAndAMissingFileOne)
{
    test::TestEnvironment env;
    EXPECT_EQ(Config("").status, 2);
    EXPECT_EQ(Config("a b").status, 2);
    // A missing file shares status 1 with a refused entry; 2 is kept for wrong arguments.
    EXPECT_EQ(Config("'" + (env.Root() / "none.txt").string() + "'").status, 1);
}

} // namespace
} // namespace fw
