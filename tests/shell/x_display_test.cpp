#include "platform/test_environment.h"
#include "platform/test_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The real program on an X display of its own (xvfb-run with a small window manager): where its
// windows go, what a restart brings back, and that Exit ends it.
namespace fw::test {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
// Each session is bounded: the program is ended when it outlives this.
constexpr const char* kSessionBound = "120";

struct Frame
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Frame&) const = default;
};

void PrintTo(const Frame& f, std::ostream* os)
{
    *os << f.x << "," << f.y << " " << f.width << "x" << f.height;
}

struct Session
{
    std::map<std::string, Frame> windows; // by title, without the mark of an unsaved song
    std::vector<std::string> titles;      // as shown
    std::vector<std::string> notShown;
    std::string active; // the focused window's title, once restored windows are up
    bool ended = false;
    std::string output;
    std::string standardError;
};

bool Installed(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

class XDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"xvfb-run", "openbox", "xdotool", "xprop", "xwininfo", "wmctrl"})
            if (!Installed(tool))
                GTEST_SKIP() << tool << " is not installed (setup.sh installs it)";
        // The built-in synthesizer plays into a file: the display has no sound either.
        WriteFileBytes(m_env.RegistryFile(), "[SOFTWARE\\Quillon\\Fretwise\\Synthesizer]\n"
                                             "\"Synth Audio Driver\"=\"file\"\n"
                                             "\"Synth Audio File\"=\"" +
                                                 (m_env.Root() / "synth.wav").string() + "\"\n");
        m_song = m_env.Root() / "amazing-grace.crd";
        std::filesystem::copy_file(std::filesystem::path(FW_SOURCE_DIR) / "examples" / "amazing-grace.crd",
                                   m_song);
    }

    Session Run(const char* mode)
    {
        Session session;
        const std::filesystem::path err = m_env.Root() / "stderr.txt";
        const std::filesystem::path out = m_env.Root() / "session.txt";
        m_env.Set("FRETWISE_STDERR", err.string());
        if (const char* shots = std::getenv("FW_X_DISPLAY_SCREENSHOTS"))
            m_env.Set("FRETWISE_SCREENSHOT", std::string(shots) + "/x-display-" + mode + ".png");
        const std::string command = "cd " + Quoted(m_env.Root().string()) + " && timeout -s KILL " +
                                    kSessionBound + " xvfb-run -a -s '-screen 0 " +
                                    std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) +
                                    "x24' bash " + Quoted(FW_X_DISPLAY_SESSION) + " " + Quoted(FW_PROGRAM) +
                                    " " + Quoted(m_song.string()) + " " + mode + " >" + Quoted(out.string()) +
                                    " 2>&1";
        std::system(command.c_str());
        session.output = ReadFileBytes(out);
        session.standardError = ReadFileBytes(err);
        std::istringstream lines(session.output);
        for (std::string line; std::getline(lines, line);) {
            if (line == "ended")
                session.ended = true;
            if (line.rfind("not shown|", 0) == 0)
                session.notShown.push_back(line.substr(10));
            if (line.rfind("active|", 0) == 0)
                session.active = line.substr(7);
            if (line.rfind("window|", 0) != 0)
                continue;
            const std::size_t bar = line.find('|', 7);
            Frame f;
            std::istringstream(line.substr(bar + 1)) >> f.x >> f.y >> f.width >> f.height;
            std::string title = line.substr(7, bar - 7);
            session.titles.push_back(title);
            if (const std::size_t mark = title.find("[*"); mark != std::string::npos)
                title.erase(mark + 1, 1);
            session.windows[title] = f;
        }
        return session;
    }

    std::filesystem::path m_song;
    TestEnvironment m_env;
};

bool Overlap(const Frame& a, const Frame& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The tool windows open side by side, on the screen and clear of one another; Exit with the song
// changed, answered No, ends the program and leaves the song as it was; the next start brings every
// window back where it was, with the focus left on the song; and the sound libraries said nothing
// on standard error.
TEST_F(XDisplayTest, ToolWindowsHavePlacesOfTheirOwnExitEndsTheProgramAndTheLayoutComesBack)
{
    const std::string song = ReadFileBytes(m_song);
    const Session first = Run("show");
    EXPECT_TRUE(first.ended) << first.output;
    EXPECT_TRUE(first.notShown.empty()) << first.output;
    EXPECT_EQ(ReadFileBytes(m_song), song);
    ASSERT_EQ(first.windows.size(), 7u) << first.output;
    for (const auto& [title, frame] : first.windows) {
        EXPECT_GE(frame.x, 0) << title;
        EXPECT_GE(frame.y, 0) << title;
        EXPECT_LE(frame.x + frame.width, kScreenWidth) << title;
        EXPECT_LE(frame.y + frame.height, kScreenHeight) << title;
        for (const auto& [other, otherFrame] : first.windows) {
            const bool tools = title.rfind("Fretwise", 0) != 0 && other.rfind("Fretwise", 0) != 0;
            if (tools && title < other) {
                EXPECT_FALSE(Overlap(frame, otherFrame)) << title << " and " << other;
            }
        }
    }

    // The song was changed: the title marks it as unsaved, as the desktop does.
    EXPECT_NE(std::find(first.titles.begin(), first.titles.end(),
                        "Fretwise Version 3.01 (Off-Line) - [*amazing-grace.crd]"),
              first.titles.end())
        << first.output;

    const Session second = Run("keep");
    EXPECT_TRUE(second.ended) << second.output;
    EXPECT_EQ(second.windows, first.windows) << second.output;
    EXPECT_EQ(second.active.rfind("Fretwise Version", 0), 0u) << second.output;

    for (const Session* session : {&first, &second})
        for (const char* library : {"fluidsynth:", "ALSA lib ", "jack server", "Jack server", "JACK server"})
            EXPECT_EQ(session->standardError.find(library), std::string::npos) << session->standardError;
}

} // namespace
} // namespace fw::test
