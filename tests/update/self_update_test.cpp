#include "platform/loopback_ftp_server.h"
#include "update/config_check.h"
#include "update/logic/update_address.h"
#include "update/self_update.h"
#include "update_fixture.h"

#include <chrono>
#include <gmock/gmock.h>
#include <thread>

namespace fw::test {
namespace {

using Connection = LoopbackHttpServer::Connection;
using testing::HasSubstr;

class SelfUpdateTest : public UpdateTest
{
protected:
    // The configuration announcing the new program at `address`.
    void Announce(LoopbackHttpServer& config, const std::string& address, std::size_t size,
                  const std::string& signature, const std::string& version = "3.1")
    {
        m_configBody = "!FRWVersion=" + version + "\n!FRWFile=" + address +
                       "\n!FRWFileSize=" + std::to_string(size) + "\n!FRWFileSignature=" + signature + "\n";
        UseServer(config);
        answers = {platform::IDYES};
    }

    // The script captures `this` and reads m_configBody when a request arrives, so a server
    // already running sends whatever the latest Announce() wrote.
    LoopbackHttpServer::Script ConfigScript()
    {
        return
            [this](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(m_configBody)); };
    }

    std::filesystem::path Marker() { return Env().Root() / "started.marker"; }

    // Waits, at most ten seconds, for the new program to leave its marker.
    bool NewProgramRan()
    {
        // The new program is a process of its own, so the test can only poll for its trace: 200
        // rounds of 50 ms.
        for (int i = 0; i < 200 && !std::filesystem::exists(Marker()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Looks once more, so a marker that appears during the last sleep still counts.
        return std::filesystem::exists(Marker());
    }

    // Nothing of a failed update is recorded, executable or running.
    void ExpectNothingInstalled()
    {
        EXPECT_EQ(Setting("UpdateSource"), "");
        EXPECT_EQ(Setting("UpdateDestination"), "");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(std::filesystem::exists(Marker()));
        // A download that stays is not executable.
        if (std::filesystem::exists(Download())) {
            const auto perms = std::filesystem::status(Download()).permissions();
            EXPECT_EQ(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
        }
        EXPECT_EQ(ReadFileBytes(programFile), "old program");
    }

private:
    std::string m_configBody;
};

TEST_F(SelfUpdateTest, ASignedProgramOverHttpIsDownloadedCheckedRecordedAndStarted)
{
    LoopbackHttpServer config(ConfigScript());
    LoopbackHttpServer files(
        [](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(kNewProgram)); }, 80);
    Announce(config, "Http://127.0.0.1/frw/fretwise-3.1", kNewProgram.size(), Sign(kNewProgram));
    // An older download, executable, is replaced by a file that is not executable until checked.
    WriteFileBytes(Download(), "older download");
    std::filesystem::permissions(Download().parent_path(), std::filesystem::perms(0755));
    std::filesystem::permissions(Download(), std::filesystem::perms::owner_all);

    EXPECT_EQ(RunSplash(), 2);

    EXPECT_EQ(asked, (std::vector<std::string>{CConfigCheck::kUpgradeQuestion,
                                               "Reading FILE /frw/fretwise-3.1 from 127.0.0.1:80"}));
    ASSERT_EQ(files.Requests().size(), 1u);
    const std::string head = files.Requests()[0];
    EXPECT_THAT(head, testing::StartsWith("GET /frw/fretwise-3.1 HTTP/1.1\r\n"));
    EXPECT_THAT(head, HasSubstr("\r\nHost: 127.0.0.1\r\n"));
    EXPECT_THAT(head, HasSubstr("\r\nReferer: http://127.0.0.1/index.html\r\n"));
    EXPECT_THAT(head, HasSubstr("\r\nUser-Agent: Getting FRW Update\r\n"));
    EXPECT_THAT(head, HasSubstr("\r\nFrom: "));
    EXPECT_EQ(ReadFileBytes(Download()), kNewProgram);
    EXPECT_EQ(Setting("UpdateSource"), Download().string());
    EXPECT_EQ(Setting("UpdateDestination"), programFile.string());
    // The next start replaces the program only with these bytes.
    EXPECT_EQ(Setting("UpdateSize"), std::to_string(kNewProgram.size()));
    EXPECT_EQ(Setting("UpdateSHA256"), Sha256Hex(kNewProgram));
    // The checked program, and the folder it is started from, are this user's alone.
    EXPECT_EQ(std::filesystem::status(Download()).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(Download().parent_path()).permissions(),
              std::filesystem::perms::owner_all);
    EXPECT_TRUE(NewProgramRan());
    // The old program is replaced only by the next start.
    EXPECT_EQ(ReadFileBytes(programFile), "old program");
}

TEST_F(SelfUpdateTest, ASignedProgramOverPassiveFtpIsDownloadedCheckedRecordedAndStarted)
{
    // The server's root is the "ftp" folder, so this file answers to the path /pub/fretwise-3.1 in
    // the address.
    WriteFileBytes(Env().Root() / "ftp" / "pub" / "fretwise-3.1", kNewProgram);
    LoopbackFtpServer ftp(Env().Root() / "ftp", 21);
    LoopbackHttpServer config(ConfigScript());
    Announce(config, "ftp://127.0.0.1/pub/fretwise-3.1", kNewProgram.size(), Sign(kNewProgram));

    EXPECT_EQ(RunSplash(), 2);

    // Over FTP no "Reading FILE" box appears, unlike over HTTP, so the question stands alone.
    EXPECT_EQ(asked, std::vector<std::string>{CConfigCheck::kUpgradeQuestion});
    EXPECT_EQ(ReadFileBytes(Download()), kNewProgram);
    EXPECT_EQ(Setting("UpdateSource"), Download().string());
    EXPECT_TRUE(NewProgramRan());
}

TEST_F(SelfUpdateTest, TheProgressLabelCountsTheBlocks)
{
    const std::string big(5000, 'x');
    LoopbackHttpServer files(
        [&](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(big)); }, 80);
    struct Progress : IUpdateProgress
    {
        void ShowProgress() override { shown = true; }
        void SetProgressText(const std::string& text) override { texts.push_back(text); }
        bool shown = false;
        std::vector<std::string> texts;
    } progress;
    CSelfUpdate update(progress);
    const std::filesystem::path file = Env().Root() / "big.bin";
    EXPECT_TRUE(update.DownloadUpdate("http://127.0.0.1/big", file, 5000));
    EXPECT_TRUE(progress.shown);
    ASSERT_GE(progress.texts.size(), 6u);
    EXPECT_EQ(progress.texts.front(), "Downloaded 1024 of 5000 bytes");
    EXPECT_EQ(progress.texts.back(), "Downloaded 5000 of 5000 bytes");
    EXPECT_EQ(ReadFileBytes(file), big);
}

// The folder a download is checked and started from is this user's alone: made rwx------, mended
// when it is open to others, and never one that a link points to.
TEST_F(SelfUpdateTest, TheUpdateFolderIsNeverALinkOrOpenToOthers)
{
    const std::filesystem::path folder = Download().parent_path();
    std::string reason;
    EXPECT_EQ(PrivateUpdateFolder(reason), folder);
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    EXPECT_EQ(PrivateUpdateFolder(reason), folder);
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);

    std::filesystem::remove(folder);
    std::filesystem::create_directories(Env().Root() / "shared");
    std::filesystem::create_directory_symlink(Env().Root() / "shared", folder);
    EXPECT_EQ(PrivateUpdateFolder(reason), std::filesystem::path());
    EXPECT_EQ(reason, "Cannot open " + folder.string() + ": Not a directory");

    // An update then downloads nothing.
    LoopbackHttpServer files(
        [](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(kNewProgram)); }, 80);
    LoopbackHttpServer config(ConfigScript());
    Announce(config, "http://127.0.0.1/frw/new", kNewProgram.size(), Sign(kNewProgram));
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(asked, (std::vector<std::string>{CConfigCheck::kUpgradeQuestion, CSelfUpdate::kNoLocalFile,
                                               CSelfUpdate::kDownloadFailed}));
    EXPECT_TRUE(files.Requests().empty());
    EXPECT_TRUE(std::filesystem::is_empty(Env().Root() / "shared"));
}

// One way for an update to fail: what is served, what the configuration claims about it, and the
// boxes that must follow.
struct FailureCase
{
    const char* name;
    // Serves the new program on port 80, or does not.
    std::function<std::unique_ptr<LoopbackHttpServer>()> files;
    std::string address;
    // The announced size, which may differ from the number of bytes served.
    std::size_t size;
    // False announces a valid signature of other bytes.
    bool signedRight;
    std::vector<std::string> messages; // after the offer
};

TEST_F(SelfUpdateTest, EveryFailedUpdateSaysWhyAndInstallsNothing)
{
    // Returns a maker, not a server: the cases share port 80, so a server may exist only while its
    // own case runs. Body and status are copied because the maker outlives this call.
    auto serving = [](std::string body, std::string status = "200 OK") {
        return [body, status] {
            return std::make_unique<LoopbackHttpServer>(
                [body, status](Connection& c, const std::string&) {
                    c.Send(LoopbackHttpServer::Response(body, status));
                },
                80);
        };
    };
    const std::string reading = "Reading FILE /frw/new from 127.0.0.1:80";
    // The received size comes first, the announced one second. The 404 case relies on the same
    // check: its page is saved like a file, and its 22 bytes do not match the program's 54.
    const std::string wrongSize = CorruptSizeMessage(kNewProgram.size(), 2047);
    const std::vector<FailureCase> cases = {
        {"wrong signature",
         serving(kNewProgram),
         "http://127.0.0.1/frw/new",
         kNewProgram.size(),
         false,
         {reading, SignatureFailureMessage(SignatureCheck::Wrong)}},
        {"wrong size", serving(kNewProgram), "http://127.0.0.1/frw/new", 2047, true, {reading, wrongSize}},
        {"404 page",
         serving("<html>Not Found</html>", "404 Not Found"),
         "http://127.0.0.1/frw/new",
         kNewProgram.size(),
         true,
         {reading, CorruptSizeMessage(22, kNewProgram.size())}},
        {"refused",
         [] { return nullptr; },
         "http://127.0.0.1/frw/new",
         kNewProgram.size(),
         true,
         {CSelfUpdate::kCannotSend, CSelfUpdate::kDownloadFailed}},
        {"stalled",
         [] {
             return std::make_unique<LoopbackHttpServer>(
                 [](Connection& c, const std::string&) {
                     // Promises 54 bytes and sends ten. The stall is longer than the fixture's
                     // short time-outs, so the read error comes first and then the size message
                     // with 10 against 54.
                     c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kNewProgram.size()) +
                            "\r\n\r\n" + kNewProgram.substr(0, 10));
                     c.Stall(std::chrono::seconds(20));
                 },
                 80);
         },
         "http://127.0.0.1/frw/new",
         kNewProgram.size(),
         true,
         {reading, CSelfUpdate::kReadError, CorruptSizeMessage(10, kNewProgram.size())}},
        {"https",
         serving(kNewProgram),
         "https://127.0.0.1/frw/new",
         kNewProgram.size(),
         true,
         {CSelfUpdate::kDownloadFailed}},
        {"no host",
         serving(kNewProgram),
         "http://127.0.0.1",
         kNewProgram.size(),
         true,
         {CSelfUpdate::kNoHttpConnection, CSelfUpdate::kDownloadFailed}},
        {"FTP refused",
         [] { return nullptr; },
         "ftp://127.0.0.1/pub/new",
         kNewProgram.size(),
         true,
         {CSelfUpdate::kNoFtpConnection, CSelfUpdate::kDownloadFailed}},
    };
    for (const FailureCase& failure : cases) {
        // All cases run in one fixture, so boxes from the previous case must go, while settings
        // and the downloaded file carry over.
        asked.clear();
        // Null for the refused cases, where nothing listens. Otherwise the server dies at the end
        // of the round and frees port 80 for the next.
        std::unique_ptr<LoopbackHttpServer> files = failure.files();
        LoopbackHttpServer config(ConfigScript());
        // Signing "other" with the right key gives a well-formed signature that fails as Wrong and
        // not as Malformed.
        Announce(config, failure.address, failure.size,
                 failure.signedRight ? Sign(kNewProgram) : Sign("other"));
        EXPECT_EQ(RunSplash(), 1) << failure.name;
        std::vector<std::string> expected{CConfigCheck::kUpgradeQuestion};
        expected.insert(expected.end(), failure.messages.begin(), failure.messages.end());
        EXPECT_EQ(asked, expected) << failure.name;
        ExpectNothingInstalled();
    }
}

TEST_F(SelfUpdateTest, AnUpdateNeedsASignatureAndAKey)
{
    LoopbackHttpServer files(
        [](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(kNewProgram)); }, 80);
    LoopbackHttpServer config(ConfigScript());
    const std::string reading = "Reading FILE /frw/new from 127.0.0.1:80";

    Announce(config, "http://127.0.0.1/frw/new", kNewProgram.size(), "");
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(asked.back(), SignatureFailureMessage(SignatureCheck::NoSignature));
    ExpectNothingInstalled();

    Announce(config, "http://127.0.0.1/frw/new", kNewProgram.size(), "not base64!");
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(asked.back(), SignatureFailureMessage(SignatureCheck::Malformed));
    ExpectNothingInstalled();

    // A build without a key offers nothing and downloads nothing, however the file is signed.
    SetUpdatePublicKeyForTests({});
    if (!UpdatePublicKey().empty())
        GTEST_SKIP() << "this build has a key of its own";
    asked.clear();
    const std::size_t fetched = files.Requests().size();
    Announce(config, "http://127.0.0.1/frw/new", kNewProgram.size(), Sign(kNewProgram));
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(files.Requests().size(), fetched);
    EXPECT_THAT(Log(), HasSubstr(std::string(CConfigCheck::kUpdatesOffLog) + "  {3.1}"));
    ExpectNothingInstalled();
}

// A configuration's offer holds together: one without a signature clears the signature an earlier
// one left, so the user hears that the new version carries none.
TEST_F(SelfUpdateTest, AnOfferWithoutASignatureClearsTheSignatureOfAnEarlierOne)
{
    LoopbackHttpServer files(
        [](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(kNewProgram)); }, 80);
    LoopbackHttpServer config(ConfigScript());
    Announce(config, "http://127.0.0.1/frw/new", kNewProgram.size(), Sign(kNewProgram));
    answers = {platform::IDNO};
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(Setting("FRWFileSignature"), Sign(kNewProgram));

    asked.clear();
    Announce(config, "http://127.0.0.1/frw/new", kNewProgram.size(), "");
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(Setting("FRWFileSignature"), "");
    EXPECT_EQ(asked, (std::vector<std::string>{CConfigCheck::kUpgradeQuestion,
                                               "Reading FILE /frw/new from 127.0.0.1:80",
                                               SignatureFailureMessage(SignatureCheck::NoSignature)}));
    ExpectNothingInstalled();
}

// The signature names the version: an older build's file with its own signature, offered as a
// newer version, is refused; offered as what it is, it is not newer and not offered at all; and
// no path installs a version that is not newer.
TEST_F(SelfUpdateTest, AnOlderVersionIsNeverInstalled)
{
    const std::string oldBuild = "#!/bin/sh\necho \"3.0 running\" > started.marker\n";
    LoopbackHttpServer files(
        [&](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(oldBuild)); }, 80);
    LoopbackHttpServer config(ConfigScript());
    const std::string oldSignature = Sign(oldBuild, "3.0");

    Announce(config, "http://127.0.0.1/frw/old", oldBuild.size(), oldSignature);
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(asked, (std::vector<std::string>{CConfigCheck::kUpgradeQuestion,
                                               "Reading FILE /frw/old from 127.0.0.1:80",
                                               SignatureFailureMessage(SignatureCheck::Wrong)}));
    ExpectNothingInstalled();

    asked.clear();
    Announce(config, "http://127.0.0.1/frw/old", oldBuild.size(), oldSignature, "3.0");
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_TRUE(asked.empty());

    asked.clear();
    struct NoProgress : IUpdateProgress
    {
        void ShowProgress() override {}
        void SetProgressText(const std::string&) override {}
    } progress;
    const std::size_t fetched = files.Requests().size();
    for (const char* version : {"3.0", "3.01", "3.010", "beta"}) {
        EXPECT_FALSE(
            CSelfUpdate(progress).InstallUpdate("http://127.0.0.1/frw/old", oldBuild.size(), version));
        EXPECT_EQ(asked.back(), CSelfUpdate::kNotNewer) << version;
    }
    EXPECT_EQ(files.Requests().size(), fetched);
    ExpectNothingInstalled();
}

// A new program that cannot be started leaves no hand-over behind: the next start must not put it
// in the place of the program that works. The values are gone before the user is told.
TEST_F(SelfUpdateTest, ANewProgramThatDoesNotStartLeavesNoHandOver)
{
    const std::string unrunnable = "#!/nonexistent/fretwise-interpreter\n";
    LoopbackHttpServer files(
        [&](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(unrunnable)); }, 80);
    LoopbackHttpServer config(ConfigScript());
    Announce(config, "http://127.0.0.1/frw/new", unrunnable.size(), Sign(unrunnable));
    std::string sourceWhenTold = "not told";
    platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& request) {
        asked.push_back(request.text);
        if (request.text == CSelfUpdate::kNotStarted)
            sourceWhenTold = Setting("UpdateSource") + Setting("UpdateDestination") + Setting("UpdateSize") +
                             Setting("UpdateSHA256");
        return request.text == CConfigCheck::kUpgradeQuestion ? platform::IDYES : platform::IDOK;
    });

    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(asked.back(), CSelfUpdate::kNotStarted);
    EXPECT_EQ(sourceWhenTold, "");
    EXPECT_THAT(Log(), HasSubstr(CSelfUpdate::kNotStartedLog));
    EXPECT_EQ(ReadFileBytes(programFile), "old program");
}

} // namespace
} // namespace fw::test
