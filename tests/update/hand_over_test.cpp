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
    EXPECT_EQ(Setting("UpdateSource"), "");
    EXPECT_EQ(Setting("UpdateDestination"), "");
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
    WriteFileBytes(Env().Root() / CSelfUpdate::kDownloadName, kNewProgram);
    SetRegistryString(kProductKey, "UpdateSource", (Env().Root() / CSelfUpdate::kDownloadName).string());
    SetRegistryString(kProductKey, "UpdateDestination", program.string());

    Start();
    EXPECT_EQ(asked, std::vector<std::string>{"Failed to update FRW"});
    EXPECT_EQ(ReadFileBytes(program), "old program");
    EXPECT_THAT(Log(), HasSubstr("<0> Failed to update FRW  {Cannot write into the program's folder " +
                                 folder.string() + ": Read-only file system}"));
    EXPECT_EQ(Setting("UpdateSource"), "");
    EXPECT_EQ(Setting("UpdateDestination"), "");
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
    WriteFileBytes(Env().Root() / CSelfUpdate::kDownloadName, kNewProgram);
    SetRegistryString(kProductKey, "UpdateSource", (Env().Root() / CSelfUpdate::kDownloadName).string());
    SetRegistryString(kProductKey, "UpdateDestination", program.string());

    Start();
    EXPECT_EQ(asked, std::vector<std::string>{"Failed to update FRW"});
    EXPECT_EQ(ReadFileBytes(program), "old program");
    EXPECT_THAT(Log(), HasSubstr("<0> Failed to update FRW  {The package manager installed " +
                                 program.string() + " (" + (packageLists / "fretwise.list").string() + ")}"));
    EXPECT_EQ(Setting("UpdateSource"), "");
    EXPECT_EQ(Setting("UpdateDestination"), "");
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
