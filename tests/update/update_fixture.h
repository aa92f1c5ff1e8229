#pragma once

#include "platform/internet_client.h"
#include "platform/loopback_http_server.h"
#include "platform/private_network.h"
#include "platform/program_file.h"
#include "platform/qt_application.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "platform/window/message_box.h"
#include "platform/window/shell_open.h"
#include "platform/window/standard_ids.h"
#include "platform/window/win_app.h"
#include "resources/program_resources.h"
#include "support/log.h"
#include "support/settings_store.h"
#include "update/config_check.h"
#include "update/program_replacement.h"
#include "update/self_update.h"
#include "update/splash_dlg.h"
#include "update/update_signature.h"

#include <QCoreApplication>
#include <array>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fw::test {

// A new version of the program: a script that leaves a marker file in its working folder when it
// runs.
inline const std::string kNewProgram = "#!/bin/sh\necho \"new version running\" > started.marker\n";

// What a command prints on standard output, and its exit status.
struct ToolRun
{
    int status = -1;
    std::string out;
};

// fretwise-tool with the arguments (a shell's words).
inline ToolRun RunTool(const std::string& arguments)
{
    ToolRun run;
    std::FILE* pipe = popen((std::string(FW_TOOL_PATH) + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer;
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// The value of the line of `text` that starts with `field`, to the end of that line.
inline std::string FieldOf(const std::string& text, const std::string& field)
{
    const std::size_t at = text.find(field);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + field.size();
    return text.substr(start, text.find('\n', start) - start);
}

// A start's online work on its own: the splash window offscreen with settings and folders of its
// own, message boxes answered by script, web pages recorded, short time-outs, and a key pair of
// the test's own for signing new versions, made and used as a maintainer does, with
// fretwise-tool keygen and sign-update.
class UpdateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!InPrivateNetwork())
            GTEST_SKIP() << "no private network namespace (user namespaces switched off?)";
        QtApplication();
        platform::WinApp::SetDialogColors(Qt::white, Qt::black);
        platform::Dialog::SetBitmapProvider([](int id) { return res::Bitmap(id); });
        for (const char* proxy :
             {"http_proxy", "HTTP_PROXY", "ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"})
            m_env.Set(proxy, std::nullopt);
        m_oldFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_env.Root());
        InitLogFile(kProgramLogFile);
        SetLogLevel(kLogHigh);
        platform::SetDefaultInternetTimeouts(5, 1);
        platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& request) {
            asked.push_back(request.text);
            if (answers.empty())
                return (request.type & 0x0F) == platform::MB_YESNO ? platform::IDNO : platform::IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        platform::SetShellOpenHandler([this](const QString& address) {
            opened.push_back(address.toStdString());
            return true;
        });
        keyFile = m_env.Root() / "update.key";
        const ToolRun keygen =
            RunTool("keygen > " + Quoted(keyFile.string()) + " && cat " + Quoted(keyFile.string()));
        const std::string publicKey = FieldOf(keygen.out, "public-key=");
        ASSERT_FALSE(publicKey.empty()) << keygen.out;
        SetUpdatePublicKeyForTests(publicKey);
        // The fetch at start stalls out in a second, not five.
        SetRegistryString(kProductKey, "StartupStallSeconds", "1");
        programFile = m_env.Root() / "install" / "fretwise";
        WriteFileBytes(programFile, "old program");
        platform::SetProgramFileForTests(programFile);
        // The package manager's file lists of the test's own: empty until a test fills them.
        packageLists = m_env.Root() / "dpkg-info";
        std::filesystem::create_directories(packageLists);
        SetPackageListFolderForTests(packageLists);
    }

    void TearDown() override
    {
        platform::SetMessageBoxAnswerer({});
        platform::SetShellOpenHandler({});
        platform::SetInternetClientFactory({});
        platform::SetDefaultInternetTimeouts(10, 30);
        platform::SetProgramFileForTests({});
        SetPackageListFolderForTests({});
        SetUpdatePublicKeyForTests({});
        CConfigCheck::SetDeadlineForTests(0);
        if (!m_oldFolder.empty())
            std::filesystem::current_path(m_oldFolder);
    }

    // The configuration server: the test's HTTP server, reached through "FRWServer" and "FRWPort".
    void UseServer(const LoopbackHttpServer& server)
    {
        SetRegistryString(kProductKey, "FRWServer", "127.0.0.1");
        SetRegistryString(kProductKey, "FRWPort", std::to_string(server.Port()));
    }

    // Runs the splash window as the start-up does; returns its end code.
    int RunSplash()
    {
        CSplashDlg splash;
        return splash.DoModal();
    }

    std::string Setting(const char* name, const char* key = kProductKey)
    {
        std::string value;
        GetRegistryString(key, name, value);
        return value;
    }

    std::string Log() { return ReadFileBytes(m_env.DataFolder() / "FRW.log"); }

    // The "FRWFileSignature" of `bytes` published as `version`, made by fretwise-tool sign-update.
    std::string Sign(std::string_view bytes, const std::string& version = "3.1")
    {
        const std::filesystem::path file = m_env.Root() / "to-sign.bin";
        WriteFileBytes(file, bytes);
        const ToolRun run = RunTool("sign-update " + Quoted(keyFile.string()) + " " + Quoted(file.string()) +
                                    " " + Quoted(version));
        EXPECT_EQ(run.status, 0) << run.out;
        return FieldOf(run.out, "!FRWFileSignature=");
    }

    // Where a download lands, is checked and started from.
    std::filesystem::path Download() { return m_env.DataFolder() / "update" / CSelfUpdate::kDownloadName; }

    TestEnvironment& Env() { return m_env; }

    std::vector<std::string> asked;
    std::deque<int> answers;
    std::vector<std::string> opened;
    std::filesystem::path programFile;
    std::filesystem::path packageLists;
    std::filesystem::path keyFile;

private:
    TestEnvironment m_env;
    std::filesystem::path m_oldFolder;
};

} // namespace fw::test
