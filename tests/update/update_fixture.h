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
#include "update/program_replacement.h"
#include "update/splash_dlg.h"
#include "update/update_signature.h"

#include <QCoreApplication>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <sodium.h>
#include <string>
#include <vector>

namespace fw::test {

// A new version of the program: a script that leaves a marker file in its working folder when it
// runs.
inline const std::string kNewProgram = "#!/bin/sh\necho \"new version running\" > started.marker\n";

// A start's online work on its own: the splash window offscreen with settings and folders of its
// own, message boxes answered by script, web pages recorded, short time-outs, and a key pair of
// the test's own for signing new versions.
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
        if (sodium_init() < 0)
            FAIL() << "libsodium does not start";
        crypto_sign_keypair(m_publicKey, m_secretKey);
        SetUpdatePublicKeyForTests(Base64(m_publicKey, sizeof m_publicKey));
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

    // The base64 of a detached signature of `bytes` with the test's secret key.
    std::string Sign(std::string_view bytes)
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                             bytes.size(), m_secretKey);
        return Base64(signature, sizeof signature);
    }

    static std::string Base64(const unsigned char* bytes, std::size_t size)
    {
        std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
        text.resize(text.find('\0'));
        return text;
    }

    TestEnvironment& Env() { return m_env; }

    std::vector<std::string> asked;
    std::deque<int> answers;
    std::vector<std::string> opened;
    std::filesystem::path programFile;
    std::filesystem::path packageLists;

private:
    TestEnvironment m_env;
    std::filesystem::path m_oldFolder;
    unsigned char m_publicKey[crypto_sign_PUBLICKEYBYTES] = {};
    unsigned char m_secretKey[crypto_sign_SECRETKEYBYTES] = {};
};

} // namespace fw::test
