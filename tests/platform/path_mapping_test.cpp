/*
 * Checks how Windows-style paths become Linux paths and which base folder they land in. A table of
 * path pairs runs through MapPath, with the data folder filled in at run time because it differs
 * for each test environment. Further tests change the XDG variables and expect DataFolder and
 * StateFolder to follow within the same process, so neither may keep its first answer. The last
 * test pins down IsDriveRooted, which separates paths that belong below a base folder from those
 * that do not.
 */
#include "param_names.h"
#include "platform/path_mapping.h"
#include "platform/test_environment.h"

#include <gtest/gtest.h>

namespace fw::platform {
namespace {

struct MappingCase
{
    const char* windowsPath;
    const char* expected; // "<data>" stands for the data folder
};

class PathMappingTest : public ::testing::TestWithParam<MappingCase>
{
protected:
    test::TestEnvironment env;
};

TEST_P(PathMappingTest, MapsToLinuxForm)
{
    std::string expected = GetParam().expected;
    // Six is the length of "<data>", so "<data>/song.crd" leaves "/song.crd" to append to the
    // folder. Expectations without the mark are compared as they stand.
    if (expected.starts_with("<data>"))
        expected = env.DataFolder().string() + expected.substr(6);
    EXPECT_EQ(MapPath(GetParam().windowsPath).string(), expected) << GetParam().windowsPath;
}

// The drive letter is dropped, so C: and D: share one folder, and "C:crd\a.crd" counts from its
// root even without a backslash after the colon. Relative paths stay relative, and a double
// backslash at the start only has its slashes turned.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathMappingTest,
    ::testing::Values(MappingCase{"C:", "<data>"}, MappingCase{"C:\\", "<data>"},
                      MappingCase{"C:/", "<data>"}, MappingCase{"C:/song.crd", "<data>/song.crd"},
                      MappingCase{"c:\\song.crd", "<data>/song.crd"},
                      MappingCase{"\\FRW.log", "<data>/FRW.log"},
                      MappingCase{"D:\\Data\\Logs", "<data>/Data/Logs"},
                      MappingCase{"D:\\Data/Logs\\FRW.log", "<data>/Data/Logs/FRW.log"},
                      MappingCase{"C:crd\\a.crd", "<data>/crd/a.crd"},
                      MappingCase{"/var/tmp/song.crd", "/var/tmp/song.crd"},
                      MappingCase{"crd\\song.crd", "crd/song.crd"}, MappingCase{"song.crd", "song.crd"},
                      MappingCase{"\\\\server\\share\\x", "//server/share/x"}, MappingCase{"", ""}),
    test::NumberedParamNames<MappingCase>([](const MappingCase& c) { return c.windowsPath; }));

TEST(DataFolderTest, FollowsXdgDataHomeAndFallsBackToHome)
{
    test::TestEnvironment env;
    EXPECT_EQ(DataFolder(), env.Root() / "data" / "fretwise");

    env.Set("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(DataFolder(), env.Root() / "home" / ".local" / "share" / "fretwise");

    env.Set("XDG_DATA_HOME", "relative/share"); // not absolute: ignored
    EXPECT_EQ(DataFolder(), env.Root() / "home" / ".local" / "share" / "fretwise");
    // MapPath without a second argument must use the same fallback as DataFolder.
    EXPECT_EQ(MapPath("\\FRW.log"), env.Root() / "home" / ".local" / "share" / "fretwise" / "FRW.log");
}

// The log's folder follows XDG_STATE_HOME as the data folder follows XDG_DATA_HOME, and a
// drive-rooted path may be mapped below it instead of the data folder.
TEST(DataFolderTest, TheStateFolderFollowsXdgStateHomeAndFallsBackToHome)
{
    test::TestEnvironment env;
    env.Set("XDG_STATE_HOME", (env.Root() / "state").string());
    EXPECT_EQ(StateFolder(), env.Root() / "state" / "fretwise");
    EXPECT_EQ(MapPath("\\FRW.log", StateFolder()), env.Root() / "state" / "fretwise" / "FRW.log");
    EXPECT_EQ(MapPath("D:\\Data\\Logs", StateFolder()), env.Root() / "state" / "fretwise" / "Data" / "Logs");
    // A path already absolute in Linux form ignores the base folder it is given.
    EXPECT_EQ(MapPath("/var/log/x", StateFolder()), "/var/log/x");
    // Setting the state folder must not move the default base, which remains the data folder.
    EXPECT_EQ(MapPath("\\FRW.log"), env.Root() / "data" / "fretwise" / "FRW.log");

    env.Set("XDG_STATE_HOME", std::nullopt);
    EXPECT_EQ(StateFolder(), env.Root() / "home" / ".local" / "state" / "fretwise");
    env.Set("XDG_STATE_HOME", "relative/state"); // not absolute: ignored
    EXPECT_EQ(StateFolder(), env.Root() / "home" / ".local" / "state" / "fretwise");
}

// A letter with a colon is enough, in either case and with nothing after it; a digit is no drive.
// One leading backslash counts, two mean a server share.
TEST(DataFolderTest, IsDriveRootedOnlyForDrivesAndSingleBackslash)
{
    EXPECT_TRUE(IsDriveRooted("C:"));
    EXPECT_TRUE(IsDriveRooted("z:\\x"));
    EXPECT_TRUE(IsDriveRooted("\\FRW.log"));
    EXPECT_FALSE(IsDriveRooted("\\\\server\\share"));
    EXPECT_FALSE(IsDriveRooted("/var/tmp"));
    EXPECT_FALSE(IsDriveRooted("crd\\x"));
    EXPECT_FALSE(IsDriveRooted(""));
    EXPECT_FALSE(IsDriveRooted("1:\\x"));
}

} // namespace
} // namespace fw::platform
