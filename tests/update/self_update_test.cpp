/*
 * Plays an offered update from the configuration to the started program, with the splash window
 * doing the work. One loopback server hands out the configuration, which names the new file's
 * address, size and signature, and a second one on port 80 or 21 hands out the file. Announce()
 * must run after the configuration server exists, because it stores that server's port in the
 * settings, and before RunSplash(), which reads them. The splash ends with 2 when the new program
 * was started and with 1 when the update failed; the message boxes recorded in `asked` tell how
 * far it came.
 */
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
                  const std::string& signature)
    {
        // `size` and `signature` are what the configuration claims and need not fit the file
        // served, which is how the failing cases are made.
        m_configBody = "!FRWVersion=3.1\n!FRWFile=" + address + "\n!FRWFileSize=" + std::to_string(size) +
                       "\n!FRWFileSignature=" + signature + "\n";
        UseServer(config);
        // One scripted answer, for the upgrade question. Assigning drops answers left from an
        // earlier round, and boxes after the first get the fixture's default answer.
        answers = {platform::IDYES};
    }

    // The script captures `this` and reads m_configBody when a request arrives, so a server
    // already running sends whatever the latest Announce() wrote.
    LoopbackHttpServer::Script ConfigScript()
    {
        return
            [this](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(m_configBody)); };
    }

    std::filesystem::path Download() { return Env().Root() / CSelfUpdate::kDownloadName; }
    // The new program writes the marker by a relative name. It lands here because the fixture
    // makes the root the working folder and the started program inherits it.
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
        // Gives a program started by mistake time to leave its marker; without the pause its
        // absence would prove little.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(std::filesystem::exists(Marker()));
        std::error_code ec;
        const auto perms = std::filesystem::status(Download(), ec).permissions();
        // A missing file reports perms::unknown, which has all permission bits set, so this check
        // needs a download on disk, from this round or an earlier one.
        EXPECT_EQ(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
        EXPECT_EQ(ReadFileBytes(programFile), "old program");
    }

private:
    std::string m_configBody;
};

TEST_F(SelfUpdateTest, ASignedProgramOverHttpIsDownloadedCheckedRecordedAndStarted)
{
    // The configuration server takes a port of its own, while the file server needs port 80
    // because the announced address names no port.
    LoopbackHttpServer config(ConfigScript());
    LoopbackHttpServer files(
        [](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(kNewProgram)); }, 80);
    // The scheme is written "Http" on purpose: it must be accepted in mixed case, and the Referer
    // expected below has it in lower case.
    Announce(config, "Http://127.0.0.1/frw/fretwise-3.1", kNewProgram.size(), Sign(kNewProgram));
    // An older download, executable, is replaced by a file that is not executable until checked.
    WriteFileBytes(Download(), "older download");
    // Makes the old download executable, so leftover content or rights from it would meet the new
    // file under the same name.
    std::filesystem::permissions(Download(), std::filesystem::perms::owner_all);

    EXPECT_EQ(RunSplash(), 2);

    // The "Reading FILE" text is a message box too, so it is recorded after the question, although
    // the script holds no answer for it.
    EXPECT_EQ(asked, (std::vector<std::string>{CConfigCheck::kUpgradeQuestion,
                                               "Reading FILE /frw/fretwise-3.1 from 127.0.0.1:80"}));
    // Stops the test here when the count is off, since the next line indexes the first request.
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
    // Calls the download directly, without splash or configuration. The bytes carry no signature,
    // and the call still succeeds, because it fetches and does not verify one.
    CSelfUpdate update(progress);
    EXPECT_TRUE(update.DownloadUpdate("http://127.0.0.1/big", Download(), 5000));
    EXPECT_TRUE(progress.shown);
    // Blocks of 1024 cover 5000 bytes in five steps (four make 4096, the last adds 904), so at
    // least one text comes on top of those. The assertion also guards front() and back() against
    // an empty list.
    ASSERT_GE(progress.texts.size(), 6u);
    EXPECT_EQ(progress.texts.front(), "Downloaded 1024 of 5000 bytes");
    EXPECT_EQ(progress.texts.back(), "Downloaded 5000 of 5000 bytes");
    EXPECT_EQ(ReadFileBytes(Download()), big);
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
    // `asked` is not cleared between the three steps, so just the last box is compared.
    EXPECT_EQ(asked.back(), SignatureFailureMessage(SignatureCheck::NoSignature));
    ExpectNothingInstalled();

    // The exclamation mark and the space lie outside the base64 alphabet, so decoding fails before
    // any signature is compared.
    Announce(config, "http://127.0.0.1/frw/new", kNewProgram.size(), "not base64!");
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(asked.back(), SignatureFailureMessage(SignatureCheck::Malformed));
    ExpectNothingInstalled();

    // A build without a key installs nothing, however the file is signed.
    SetUpdatePublicKeyForTests({});
    // Clearing the test's key leaves the key the build itself carries, if it has one. With such a
    // key the outcome would not be NoKey, so the rest is skipped.
    if (!UpdatePublicKey().empty())
        GTEST_SKIP() << "this build has a key of its own";
    // Size and signature are right this time, which leaves the absent key as the one reason to
    // fail.
    Announce(config, "http://127.0.0.1/frw/new", kNewProgram.size(), Sign(kNewProgram));
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(asked.back(), SignatureFailureMessage(SignatureCheck::NoKey));
    ExpectNothingInstalled();
}

} // namespace
} // namespace fw::test
