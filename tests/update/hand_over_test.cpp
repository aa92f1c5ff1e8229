#include "platform/window/frames.h"
#include "resources/resource_ids.h"
#include "shell/vorlan_app.h"
#include "update/config_check.h"
#include "update/program_replacement.h"
#include "update/self_update.h"
#include "update_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <sys/mount.h>
#include <thread>

namespace fw::test {
namespace {

using Connection = LoopbackHttpServer::Connection;
using testing::HasSubstr;

// The whole program offscreen: a start that installs a new version, and the start after it.
class HandOverTest : public UpdateTest
{
protected:
    void TearDown() override
    {
        answers.assign(16, platform::IDNO);
        app.reset();
        UpdateTest::TearDown();
    }

    void Start()
    {
        SetRegistryString(kSynthKey, "Synth Audio Driver", "file");
        SetRegistryString(kSynthKey, "Synth Audio File", (Env().Root() / "synth.wav").string());
        std::filesystem::current_path(Env().Root());
        app = std::make_unique<CVorlanApp>();
        ASSERT_TRUE(app->InitInstance());
        QCoreApplication::processEvents();
    }

    // A hand-over as an update records it: the checked program at `source`, with its size and
    // SHA-256, to replace `destination`.
    void RecordHandOver(const std::filesystem::path& source, const std::filesystem::path& destination,
                        const std::string& bytes)
    {
        WriteFileBytes(source, bytes);
        SetRegistryString(kProductKey, "UpdateSource", source.string());
        SetRegistryString(kProductKey, "UpdateDestination", destination.string());
        SetRegistryString(kProductKey, "UpdateSize", std::to_string(bytes.size()));
        SetRegistryString(kProductKey, "UpdateSHA256", Sha256Hex(bytes));
    }

    void ExpectNoHandOver()
    {
        for (const char* name : kHandOverSettings)
            EXPECT_EQ(Setting(name), "") << name;
    }

    std::unique_ptr<CVorlanApp> app;
};

TEST_F(HandOverTest, AStartInstallsANewVersionAndTheNextStartPutsItInPlace)
{
    std::filesystem::permissions(programFile, std::filesystem::perms(0755));
    LoopbackHttpServer files(
        [](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(kNewProgram)); }, 80);
    const std::string config =
        "!Alert=Version 3.1 is out\n!FRWVersion=3.1\n!FRWFile=http://127.0.0.1/frw/new\n"
        "!FRWFileSize=" +
        std::to_string(kNewProgram.size()) + "\n!FRWFileSignature=" + Sign(kNewProgram) + "\n";
    LoopbackHttpServer server(
        [&](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(config)); });
    UseServer(server);
    answers = {platform::IDOK, platform::IDYES};
    Start();
    EXPECT_EQ(asked, (std::vector<std::string>{"Version 3.1 is out", CConfigCheck::kUpgradeQuestion,
                                               "Reading FILE /frw/new from 127.0.0.1:80"}));
    // The old program ends once its start-up is over; the new one runs.
    EXPECT_TRUE(app->QuitPosted());
    for (int i = 0; i < 200 && !std::filesystem::exists(Env().Root() / "started.marker"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(std::filesystem::exists(Env().Root() / "started.marker"));
    EXPECT_EQ(ReadFileBytes(programFile), "old program");
    app.reset();

    // The next start, without a configuration server.
    asked.clear();
    SetRegistryString(kProductKey, "FRWServer", "");
    Start();
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(app->QuitPosted());
    EXPECT_EQ(ReadFileBytes(programFile), kNewProgram);
    EXPECT_EQ(std::filesystem::status(programFile).permissions(), std::filesystem::perms(0755));
    ExpectNoHandOver();
}

// The next start replaces the program only with the bytes that were checked: a download changed
// between the two starts (here by the same user; nobody else can enter its folder) is refused,
// the hand-over deleted and the program kept, with the reason in the log.
TEST_F(HandOverTest, TheNextStartReplacesTheProgramOnlyWithTheCheckedBytes)
{
    const std::string script = "#!/bin/sh\necho \"not the maker's\" > evil.marker\n";
    const std::string sameSize(kNewProgram.size(), '#');
    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"another script", [&] { WriteFileBytes(Download(), script); },
         Download().string() + " holds " + std::to_string(script.size()) + " bytes, not the " +
             std::to_string(kNewProgram.size()) + " that were checked"},
        {"the same size", [&] { WriteFileBytes(Download(), sameSize); },
         Download().string() + " is not the program that was checked (its SHA-256 differs)"},
        {"a link to it",
         [&] {
             WriteFileBytes(Env().Root() / "elsewhere", kNewProgram);
             std::filesystem::remove(Download());
             std::filesystem::create_symlink(Env().Root() / "elsewhere", Download());
         },
         "Cannot read " + Download().string() + ": Too many levels of symbolic links"},
        {"gone", [&] { std::filesystem::remove(Download()); },
         "Cannot read " + Download().string() + ": No such file or directory"},
        {"nothing recorded", [&] { SetRegistryString(kProductKey, "UpdateSHA256", ""); },
         "No size and SHA-256 of the checked program were recorded with the hand-over of " +
             Download().string()},
    };
    for (const Case& c : cases) {
        asked.clear();
        RecordHandOver(Download(), programFile, kNewProgram);
        c.change();
        Start();
        EXPECT_EQ(asked, std::vector<std::string>{"Failed to update FRW"}) << c.name;
        EXPECT_EQ(ReadFileBytes(programFile), "old program") << c.name;
        EXPECT_THAT(Log(), HasSubstr("<0> Failed to update FRW  {" + c.reason + "}")) << c.name;
        ExpectNoHandOver();
        app.reset();
    }
}

// A program installed where it cannot be written (a package install): the update fails, says so,
// and the old program stays whole.
TEST_F(HandOverTest, AProgramFolderThatCannotBeWrittenKeepsTheOldProgram)
{
    const std::filesystem::path folder = Env().Root() / "readonly";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    const std::filesystem::path program = folder / "fretwise";
    WriteFileBytes(program, "old program");
    ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    RecordHandOver(Download(), program, kNewProgram);

    Start();
    EXPECT_EQ(asked, std::vector<std::string>{"Failed to update FRW"});
    EXPECT_EQ(ReadFileBytes(program), "old program");
    EXPECT_THAT(Log(), HasSubstr("<0> Failed to update FRW  {Cannot write into the program's folder " +
                                 folder.string() + ": Read-only file system}"));
    ExpectNoHandOver();
    app.reset();
    ::umount(folder.c_str());
}

// A hand-over recorded for a program that the package manager installed never replaces it, even
// for a user who could write its folder.
TEST_F(HandOverTest, AProgramThePackageManagerInstalledIsNeverReplaced)
{
    const std::filesystem::path program = Env().Root() / "usr" / "bin" / "fretwise";
    WriteFileBytes(program, "old program");
    WriteFileBytes(packageLists / "fretwise.list", "/.\n" + program.string() + "\n");
    RecordHandOver(Download(), program, kNewProgram);

    Start();
    EXPECT_EQ(asked, std::vector<std::string>{"Failed to update FRW"});
    EXPECT_EQ(ReadFileBytes(program), "old program");
    EXPECT_THAT(Log(), HasSubstr("<0> Failed to update FRW  {The package manager installed " +
                                 program.string() + " (" + (packageLists / "fretwise.list").string() + ")}"));
    ExpectNoHandOver();
}

// A configuration server that accepts and never answers holds the start for the stall time-out at
// start (5 s) and no longer: the main window is up within 6 s. One that refuses holds it not at all.
TEST_F(HandOverTest, AStalledConfigurationServerHoldsTheStartForFiveSeconds)
{
    DeleteRegistryValue(kProductKey, "StartupStallSeconds");
    LoopbackHttpServer server([](Connection& c, const std::string&) { c.Stall(std::chrono::seconds(40)); });
    UseServer(server);
    const auto start = std::chrono::steady_clock::now();
    Start();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(app->MainFrame()->isVisible());
    EXPECT_LT(took, std::chrono::seconds(6));
    EXPECT_GE(took, std::chrono::milliseconds(4900));
    EXPECT_EQ(asked, std::vector<std::string>{CConfigCheck::kNoResponse});
    EXPECT_EQ(Setting("StartupStallSeconds"), "5");
}

TEST_F(HandOverTest, ARefusingConfigurationServerHoldsTheSplashNotAtAll)
{
    SetRegistryString(kProductKey, "FRWServer", "127.0.0.1");
    SetRegistryString(kProductKey, "FRWPort", std::to_string(RefusedPort()));
    const auto start = std::chrono::steady_clock::now();
    CSplashDlg splash;
    EXPECT_EQ(splash.DoModal(), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(asked, std::vector<std::string>{CConfigCheck::kCannotSend});
}

// The real package manager of this machine, asked through dpkg-query: a program that dpkg
// installed is known by its path and by its merged /usr form.
TEST(ProgramPlace, TheSystemsOwnProgramsBelongToThePackageManager)
{
    if (std::system("dpkg-query --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no dpkg on this machine";
    for (const char* program : {"/usr/bin/dpkg", "/bin/dpkg", "/usr/bin/ls"})
        EXPECT_EQ(FindProgramPlace(program).owner, ProgramOwner::PackageManager) << program;
    EXPECT_EQ(FindProgramPlace("/usr/bin/dpkg").detail, "dpkg-query: dpkg: /usr/bin/dpkg");
    const std::filesystem::path mine = std::filesystem::temp_directory_path() / "fretwise";
    EXPECT_EQ(FindProgramPlace(mine).owner, ProgramOwner::Ours);
    // A path with a pattern's characters is looked up as it is, not as a pattern.
    EXPECT_EQ(FindProgramPlace("/usr/bin/dpk?").owner, ProgramOwner::Ours);
    EXPECT_EQ(FindProgramPlace("/usr/bin/*").owner, ProgramOwner::Ours);
}

// The maker steers the search: the catalogue a start's configuration delivers is what the search
// window of that same start offers.
TEST_F(HandOverTest, TheCatalogueAStartReceivesIsWhatItsSearchWindowOffers)
{
    LoopbackHttpServer server([](Connection& c, const std::string&) {
        c.Send(LoopbackHttpServer::Response("!SearchEngineCount=2\n"
                                            "!SearchEngineServer1=songs.fretwise.invalid\n"
                                            "!SearchEngineQueryFormat1=/find?q=%s\n"
                                            "!SearchEngineServer2=tabs.fretwise.invalid\n"
                                            "!SearchEngineQueryFormat2=/tabs/%s.html\n"));
    });
    UseServer(server);
    Start();
    EXPECT_TRUE(asked.empty());
    auto* servers = app->SearchDlg().ItemAs<QComboBox>(res::IDC_SEARCH_SERVER);
    ASSERT_NE(servers, nullptr);
    ASSERT_EQ(servers->count(), 2);
    EXPECT_EQ(servers->itemText(0), "songs.fretwise.invalid");
    EXPECT_EQ(servers->itemText(1), "tabs.fretwise.invalid");
    EXPECT_EQ(app->SearchDlg().ItemAs<QLineEdit>(res::IDC_QUERY_FORMAT)->text(), "/find?q=%s");
}

} // namespace
} // namespace fw::test
