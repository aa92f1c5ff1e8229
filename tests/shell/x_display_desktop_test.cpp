#include "platform/test_environment.h"
#include "platform/test_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

// The real program among other programs on an X display of its own (xvfb-run with a small window
// manager): a second start hands its song to the running program, files dragged from another
// program open as songs, and --new-instance runs a program beside it.
namespace fw::test {
namespace {

bool Installed(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(XDisplayDesktopTest, ASecondStartHandsItsSongOverDroppedFilesOpenAndANewInstanceRunsBeside)
{
    for (const char* tool : {"xvfb-run", "openbox", "xdotool", "xprop", "xwininfo", "wmctrl"})
        if (!Installed(tool))
            GTEST_SKIP() << tool << " is not installed (setup.sh installs it)";
    if (std::system("/usr/bin/python3 -c \"import gi; gi.require_version('Gtk', '3.0')\" >/dev/null 2>&1") !=
        0)
        GTEST_SKIP() << "GTK for Python is not installed (setup.sh installs python3-gi and gir1.2-gtk-3.0)";
    TestEnvironment env;
    env.Set("XDG_RUNTIME_DIR", (env.Root() / "run").string());
    ::mkdir((env.Root() / "run").c_str(), 0700);
    env.Set("XDG_STATE_HOME", (env.Root() / "state").string());
    env.Set("FRETWISE_STDERR", (env.Root() / "stderr.txt").string());
    env.Set("FRETWISE_DRAG_LOG", (env.Root() / "drag.txt").string());
    if (const char* shots = std::getenv("FW_X_DISPLAY_SCREENSHOTS"))
        env.Set("FRETWISE_SCREENSHOT", std::string(shots) + "/x-display-desktop.png");
    WriteFileBytes(env.RegistryFile(), "[SOFTWARE\\Quillon\\Fretwise\\Synthesizer]\n"
                                       "\"Synth Audio Driver\"=\"file\"\n"
                                       "\"Synth Audio File\"=\"" +
                                           (env.Root() / "synth.wav").string() + "\"\n");
    const std::filesystem::path songs = env.Root() / "songs";
    const std::vector<std::string> names{"first.crd", "second.crd", "third.crd", "dropped one.crd",
                                         "dropped-two.pro"};
    for (const std::string& name : names)
        WriteFileBytes(songs / name, "G C D\nwords of " + name + "\n");

    const std::filesystem::path out = env.Root() / "session.txt";
    std::string command = "cd " + Quoted(env.Root().string()) +
                          " && timeout -s KILL 120 xvfb-run -a -s '-screen 0 1280x1024x24' bash " +
                          Quoted(FW_X_DISPLAY_DESKTOP) + " " + Quoted(FW_PROGRAM) + " " +
                          Quoted(FW_DRAG_SOURCE);
    for (const std::string& name : names)
        command += " " + Quoted((songs / name).string());
    command += " >" + Quoted(out.string()) + " 2>&1";
    std::system(command.c_str());
    const std::string output = ReadFileBytes(out);
    const std::vector<std::string> lines = Lines(output);
    auto has = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };

    // The second start ended at once, with success, and the running program shows its song.
    const auto second = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.rfind("second|", 0) == 0; });
    ASSERT_NE(second, lines.end()) << output;
    EXPECT_EQ(second->substr(0, 9), "second|0|") << output;
    EXPECT_LT(std::stoi(second->substr(9)), 5000) << output;
    EXPECT_TRUE(has("title|Fretwise Version 3.01 (Off-Line) - [second.crd]")) << output;

    // The two files dragged from another program were taken as a copy and opened.
    EXPECT_TRUE(has("dropped|copy")) << output;
    EXPECT_TRUE(has("dropped title|Fretwise Version 3.01 (Off-Line) - [dropped-two.pro]")) << output;
    // Each went through the start's own way of opening a song, into the four-file recent list
    // (whose oldest, first.crd, gives way to third.crd of the program beside).
    const std::string registry = ReadFileBytes(env.RegistryFile());
    for (const char* name : {"second.crd", "dropped one.crd", "dropped-two.pro"})
        EXPECT_NE(registry.find((songs / name).string()), std::string::npos) << name << "\n" << registry;

    // --new-instance ran a program of its own; everything ended.
    EXPECT_TRUE(has("beside|yes")) << output;
    EXPECT_TRUE(has("ended")) << output;

    // Nobody emptied the running program's log: its start is still there, and only the program
    // beside it started again.
    const std::string log = ReadFileBytes(env.Root() / "state" / "fretwise" / "FRW.log");
    EXPECT_EQ(log.find("<0> Logging level set to 2"), 18u) << log;
    EXPECT_EQ(Count(log, "Fretwise Started"), 2u) << log;
    EXPECT_EQ(ReadFileBytes(env.Root() / "stderr.txt").find("fretwise:"), std::string::npos)
        << ReadFileBytes(env.Root() / "stderr.txt");
}

} // namespace
} // namespace fw::test
