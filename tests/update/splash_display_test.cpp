#include "platform/loopback_http_server.h"
#include "platform/private_network.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "support/settings_store.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

// The real program, built with an update key, on an X display of its own (xvfb-run with a small
// window manager) while its splash window does the start's online work: the message boxes it
// shows, and a click on it.
namespace fw::test {
namespace {

using Connection = LoopbackHttpServer::Connection;

// Each session is bounded: the program is ended when it outlives this.
constexpr const char* kSessionBound = "120";

bool Installed(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

std::string Output(const std::string& command)
{
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    std::array<char, 4096> buffer;
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), got);
    pclose(pipe);
    return out;
}

std::string FieldOf(const std::string& text, const std::string& field)
{
    const std::size_t at = text.find(field);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + field.size();
    return text.substr(start, text.find('\n', start) - start);
}

struct Session
{
    std::vector<std::string> boxes; // "above|focused" for each box, in order
    bool clicked = false;
    double mainAfter = -1; // seconds from the splash to the main window
    bool ended = false;
    std::string output;
};

class SplashDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!InPrivateNetwork())
            GTEST_SKIP() << "no private network namespace (user namespaces switched off?)";
        for (const char* tool : {"xvfb-run", "openbox", "xdotool", "xprop", "wmctrl"})
            if (!Installed(tool))
                GTEST_SKIP() << tool << " is not installed (setup.sh installs it)";
        for (const char* proxy : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            m_env.Set(proxy, std::nullopt);
        // The maker's key pair, as a maintainer makes it; the program is built with its public half.
        const std::string key =
            Output(std::string(FW_TOOL_PATH) + " keygen > " + Quoted((m_env.Root() / "update.key").string()) +
                   " && cat " + Quoted((m_env.Root() / "update.key").string()));
        m_env.Set("FW_TEST_UPDATE_PUBLIC_KEY", FieldOf(key, "public-key="));
        SetRegistryString(kSynthKey, "Synth Audio Driver", "file");
        SetRegistryString(kSynthKey, "Synth Audio File", (m_env.Root() / "synth.wav").string());
    }

    std::string Sign(const std::string& bytes, const std::string& version)
    {
        WriteFileBytes(m_env.Root() / "to-sign", bytes);
        return FieldOf(Output(std::string(FW_TOOL_PATH) + " sign-update " +
                              Quoted((m_env.Root() / "update.key").string()) + " " +
                              Quoted((m_env.Root() / "to-sign").string()) + " " + version),
                       "!FRWFileSignature=");
    }

    Session Run(const char* mode)
    {
        Session session;
        const std::filesystem::path out = m_env.Root() / "session.txt";
        m_env.Set("FRETWISE_STDERR", (m_env.Root() / "stderr.txt").string());
        if (const char* shots = std::getenv("FW_X_DISPLAY_SCREENSHOTS"))
            m_env.Set("FRETWISE_SCREENSHOT", std::string(shots) + "/splash-" + mode);
        const std::string command = "cd " + Quoted(m_env.Root().string()) + " && timeout -s KILL " +
                                    kSessionBound + " xvfb-run -a -s '-screen 0 1280x1024x24' bash " +
                                    Quoted(FW_SPLASH_DISPLAY_SESSION) + " " + Quoted(FW_KEYED_PROGRAM) + " " +
                                    mode + " >" + Quoted(out.string()) + " 2>&1";
        std::system(command.c_str());
        session.output = ReadFileBytes(out);
        std::istringstream lines(session.output);
        for (std::string line; std::getline(lines, line);) {
            if (line == "ended")
                session.ended = true;
            if (line == "clicked")
                session.clicked = true;
            if (line.rfind("main|", 0) == 0)
                session.mainAfter = std::stod(line.substr(5));
            if (line.rfind("box|", 0) == 0)
                session.boxes.push_back(line.substr(line.find('|', 4) + 1));
        }
        return session;
    }

    std::string Log() { return ReadFileBytes(m_env.DataFolder() / "FRW.log"); }

    TestEnvironment m_env;
};

// Every box of the start is above the splash window and has the focus, so that the start never
// looks frozen: the message, the update question, "Reading FILE ...", and the refusal of an older
// build's file offered as a newer version (its signature names the version it was published as).
TEST_F(SplashDisplayTest, EveryMessageBoxOfTheStartIsAboveTheSplashAndHasTheFocus)
{
    const std::string oldBuild = "#!/bin/sh\necho 3.0 > started.marker\n";
    LoopbackHttpServer files(
        [&](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(oldBuild)); }, 80);
    const std::string config =
        "!Alert=Version 3.1 is out\n!FRWVersion=3.1\n!FRWFile=http://127.0.0.1/frw/fretwise\n"
        "!FRWFileSize=" +
        std::to_string(oldBuild.size()) + "\n!FRWFileSignature=" + Sign(oldBuild, "3.0") + "\n";
    LoopbackHttpServer server(
        [&](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(config)); });
    SetRegistryString(kProductKey, "FRWServer", "127.0.0.1");
    SetRegistryString(kProductKey, "FRWPort", std::to_string(server.Port()));

    const Session session = Run("boxes");
    EXPECT_EQ(session.boxes, std::vector<std::string>(4, "above|focused")) << session.output;
    EXPECT_GE(session.mainAfter, 0) << session.output;
    EXPECT_TRUE(session.ended) << session.output;
    // The update question was answered Yes (Enter), the file fetched and refused.
    EXPECT_EQ(files.Requests().size(), 1u);
    EXPECT_NE(Log().find("Update refused: signature check failed."), std::string::npos) << Log();
    EXPECT_FALSE(std::filesystem::exists(m_env.Root() / "started.marker"));
}

// A click on the splash window while the configuration server keeps silent ends the check: the
// main window is up at once, long before the fetch would have given up.
TEST_F(SplashDisplayTest, AClickOnTheSplashEndsAStalledCheck)
{
    LoopbackHttpServer server([](Connection& c, const std::string&) { c.Stall(std::chrono::seconds(60)); });
    SetRegistryString(kProductKey, "FRWServer", "127.0.0.1");
    SetRegistryString(kProductKey, "FRWPort", std::to_string(server.Port()));
    SetRegistryString(kProductKey, "StartupStallSeconds", "20");

    const Session session = Run("click");
    EXPECT_TRUE(session.clicked) << session.output;
    EXPECT_TRUE(session.boxes.empty()) << session.output;
    EXPECT_GE(session.mainAfter, 0) << session.output;
    EXPECT_LT(session.mainAfter, 10) << session.output;
    EXPECT_TRUE(session.ended) << session.output;
    EXPECT_NE(Log().find("Configuration check called off by the user."), std::string::npos) << Log();
}

} // namespace
} // namespace fw::test
