// Downloaded files in the download folder: a new file every time, numbered past whatever is there.
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "search/download_file.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace fw {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

class DownloadFileTest : public testing::Test
{
protected:
    // Just a path: nothing creates the folder beforehand, so the first save has to make it.
    std::filesystem::path Folder() const { return env.Root() / "crd"; }
    test::TestEnvironment env;
};

TEST_F(DownloadFileTest, AFileIsSavedAsItsNameOrTheFirstFreeNumberedName)
{
    // The length is given because of the NUL, and 0xFF checks that the body is stored as raw bytes
    // rather than text.
    const std::string body("Am F\r\nC G\n\0\xff", 12);
    SavedDownload saved = SaveNewFile(Folder(), "song.crd", body);
    ASSERT_EQ(saved.error, 0);
    EXPECT_EQ(saved.path, Folder() / "song.crd");
    EXPECT_EQ(ReadFileBytes(saved.path), body);

    // Taken names are skipped, a planted link among them, and the link's target stays as it was.
    WriteFileBytes(env.Root() / "victim", "precious");
    // The link occupies the second name, so saving goes on to (3). Writing through it would have
    // changed the file it points to.
    std::filesystem::create_symlink(env.Root() / "victim", Folder() / "song (2).crd");
    saved = SaveNewFile(Folder(), "song.crd", "third");
    ASSERT_EQ(saved.error, 0);
    EXPECT_EQ(saved.path, Folder() / "song (3).crd");
    EXPECT_EQ(ReadFileBytes(Folder() / "song.crd"), body);
    EXPECT_EQ(ReadFileBytes(env.Root() / "victim"), "precious");
    EXPECT_EQ(FreePathIn(Folder(), "song.crd"), Folder() / "song (4).crd");
}

TEST_F(DownloadFileTest, AFolderThatCannotBeMadeGivesItsErrorAndNoFile)
{
    // An ordinary file takes the folder's place, so creating the folder must fail, and that file
    // must keep its contents.
    WriteFileBytes(Folder(), "a file where the folder should be");
    const SavedDownload saved = SaveNewFile(Folder(), "song.crd", "x");
    EXPECT_NE(saved.error, 0);
    EXPECT_EQ(ReadFileBytes(Folder()), "a file where the folder should be");
}

TEST_F(DownloadFileTest, ANameThatIsNoSingleComponentIsRefused)
{
    // The first name would end up beside the folder, which the check after the loop looks for.
    for (const char* name : {"../evil.crd", "/tmp/evil.crd", "..", ""})
        EXPECT_EQ(SaveNewFile(Folder(), name, "x").error, EINVAL) << name;
    EXPECT_FALSE(std::filesystem::exists(env.Root() / "evil.crd"));
}

} // namespace
} // namespace fw
