#include "platform/test_environment.h"
#include "platform/test_files.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

// The program's command line where no display can be reached: the help and the version are
// answered all the same, and any other start says in one line that there is no display.
namespace fw::test {
namespace {

struct ProgramRun
{
    int status = -1; // the exit status, or -1 when the program did not exit by itself
    std::string output;
    std::string error;
};

class CommandLineTest : public testing::Test
{
protected:
    // Runs the program with these arguments (shell words) and the environment's display
    // variables as `display` sets them.
    ProgramRun Program(const std::string& arguments, const std::string& display = "-u DISPLAY")
    {
        const std::filesystem::path out = m_env.Root() / "out.txt";
        const std::filesystem::path err = m_env.Root() / "err.txt";
        const std::string command = "cd '" + m_env.Root().string() +
                                    "' && env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + display +
                                    " timeout -s KILL 60 '" FW_PROGRAM "' " + arguments + " >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        ProgramRun run;
        if (WIFEXITED(raw))
            run.status = WEXITSTATUS(raw);
        run.output = ReadFileBytes(out);
        run.error = ReadFileBytes(err);
        return run;
    }

    TestEnvironment m_env;
};

TEST_F(CommandLineTest, HelpAndVersionNeedNoDisplay)
{
    const ProgramRun version = Program("--version");
    EXPECT_EQ(version.status, 0) << version.error;
    EXPECT_EQ(version.output, "Fretwise 3.01\n");
    EXPECT_EQ(version.error, "");

    for (const char* help : {"--help", "-h"}) {
        const ProgramRun run = Program(help);
        EXPECT_EQ(run.status, 0) << help << run.error;
        EXPECT_NE(run.output.find("--new-instance"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("[FILE...]"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("--platform"), std::string::npos) << run.output;
        EXPECT_EQ(run.error, "");
    }
    // With Qt's own options, those of its windowing too; a -platform the user gave does not get in
    // the way.
    const ProgramRun all = Program("-platform xcb --help-all");
    EXPECT_EQ(all.status, 0) << all.error;
    EXPECT_NE(all.output.find("--platform"), std::string::npos) << all.output;
    EXPECT_NE(all.output.find("--new-instance"), std::string::npos) << all.output;
    EXPECT_EQ(all.error, "");
}

// Any other start without a display ends with status 1 and one line, not an abort: without a
// display named, and with one named that nobody serves.
TEST_F(CommandLineTest, AStartWithoutADisplaySaysSoInOneLine)
{
    WriteFileBytes(m_env.Root() / "song.crd", "C G Am F\n");
    for (const std::string display : {"-u DISPLAY", "DISPLAY=:4093"}) {
        const ProgramRun run = Program("song.crd", display);
        EXPECT_EQ(run.status, 1) << display << run.error;
        EXPECT_EQ(run.output, "") << display;
        ASSERT_FALSE(run.error.empty()) << display;
        EXPECT_EQ(run.error.rfind("fretwise: ", 0), 0u) << run.error;
        EXPECT_EQ(run.error.find('\n'), run.error.size() - 1) << run.error;
    }
    EXPECT_NE(Program("song.crd").error.find("DISPLAY is not set"), std::string::npos);
    // The log of a program that never started is left alone.
    EXPECT_FALSE(std::filesystem::exists(m_env.DataFolder() / "FRW.log"));
}

} // namespace
} // namespace fw::test
