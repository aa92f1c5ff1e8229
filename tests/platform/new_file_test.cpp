// New files for bytes from outside: made only in their folder, never through a link planted at
// their name, never over a file that is there.
#include "platform/new_file.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fw::platform {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// Each test has its own env, and so its own root. The fixture itself does not create Folder(), and
// Victim() lies outside it, so a write that escapes through a link shows up as a changed victim.
class NewFileTest : public testing::Test
{
protected:
    std::filesystem::path Folder() const { return env.Root() / "crd"; }
    std::filesystem::path Victim() const { return env.Root() / "home" / "victim.txt"; }

    // Creates `name` in the folder and writes `bytes`; the errno value of a failure, else 0.
    int Create(const std::string& name, const std::string& bytes = "new")
    {
        int error = 0;
        const int fd = CreateNewFileIn(Folder(), name, error);
        if (fd < 0)
            return error;
        // A failed write fails the test here, yet Create still returns 0: its result speaks only
        // of whether the file could be made.
        EXPECT_EQ(WriteAllBytes(fd, bytes), 0);
        ::close(fd);
        return 0;
    }

    test::TestEnvironment env;
};

TEST_F(NewFileTest, AFileIsMadeInItsFolderWhichIsMadeWhenMissing)
{
    // Without this check, success below would not show that CreateNewFileIn makes the folder
    // itself.
    ASSERT_FALSE(std::filesystem::exists(Folder()));
    EXPECT_EQ(Create("song.crd", "C G Am F\r\n"), 0);
    EXPECT_EQ(ReadFileBytes(Folder() / "song.crd"), "C G Am F\r\n");
    struct stat st
    {};
    ASSERT_EQ(::stat((Folder() / "song.crd").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(NewFileTest, ANameMustBeOnePathComponent)
{
    // The explicit length 3 keeps the null byte inside the name; built from the bare literal, the
    // string would end at "a", which is a valid component.
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b.crd", "/home/u/evil.crd",
                                                            "../evil.crd", std::string("a\0b", 3)}) {
        EXPECT_EQ(Create(name), EINVAL) << name;
        EXPECT_FALSE(IsSinglePathComponent(name)) << name;
    }
    EXPECT_TRUE(IsSinglePathComponent("x\\..")); // a backslash is a plain character here
    // From Folder(), which is root/crd, the name "../evil.crd" would land at root/evil.crd, so
    // that is where an escape would show.
    EXPECT_FALSE(std::filesystem::exists(env.Root() / "evil.crd"));
}

TEST_F(NewFileTest, NothingThereIsReplacedOrWrittenThrough)
{
    WriteFileBytes(Folder() / "mine.crd", "my own song");
    WriteFileBytes(Victim(), "precious");
    std::filesystem::create_symlink(Victim(), Folder() / "planted.crd");
    // This link's target does not exist, so a check that follows links would find the name free
    // and an ordinary creating open would make the target. The last expectation of the test looks
    // for that file.
    std::filesystem::create_symlink(env.Root() / "home" / "made-by-link.crd", Folder() / "dangling.crd");
    std::filesystem::create_directory(Folder() / "folder.crd");

    EXPECT_EQ(Create("mine.crd"), EEXIST);
    EXPECT_EQ(Create("planted.crd"), EEXIST);
    EXPECT_EQ(Create("dangling.crd"), EEXIST);
    EXPECT_EQ(Create("folder.crd"), EEXIST);
    // Create writes "new" by default, so the old contents prove that neither the file nor the
    // link's target was opened for writing.
    EXPECT_EQ(ReadFileBytes(Folder() / "mine.crd"), "my own song");
    EXPECT_EQ(ReadFileBytes(Victim()), "precious");
    EXPECT_FALSE(std::filesystem::exists(env.Root() / "home" / "made-by-link.crd"));
}

TEST_F(NewFileTest, ATemporaryFileLiesBesideItsFileUnderAFreshNameWithTheUsualMode)
{
    std::filesystem::create_directories(Folder());
    const std::filesystem::path file = Folder() / "tune.crd";
    std::set<std::string> names;
    // The files of earlier rounds stay in the folder, so each round has to find a name not yet
    // taken; the set then holds three different ones.
    for (int i = 0; i < 3; ++i) {
        std::filesystem::path temporary;
        int error = 0;
        const int fd = CreateTemporaryBeside(file, temporary, error);
        ASSERT_GE(fd, 0) << error;
        EXPECT_EQ(temporary.parent_path(), Folder());
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // name has this prefix.
        EXPECT_EQ(temporary.filename().string().rfind("tune.crd.part", 0), 0u) << temporary;
        names.insert(temporary.string());
        struct stat st
        {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        // The umask can be read only by setting it, so it is put back at once; it belongs to the
        // whole process. With a mask of 022 the expected mode is 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        ::close(fd);
    }
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(NewFileTest, PublishingReplacesOnlyWhenAskedTo)
{
    std::filesystem::create_directories(Folder());
    WriteFileBytes(Victim(), "precious");
    std::filesystem::create_symlink(Victim(), Folder() / "planted.crd");
    WriteFileBytes(Folder() / "old.crd", "old");
    // Both a link and a regular file count as taken. After each refusal the source must still be
    // there with its bytes, so that the caller can try another name.
    for (const char* name : {"planted.crd", "old.crd"}) {
        WriteFileBytes(Folder() / "t", "fresh");
        EXPECT_EQ(PublishFile(Folder() / "t", Folder() / name, false), EEXIST) << name;
        EXPECT_EQ(ReadFileBytes(Folder() / "t"), "fresh");
    }
    EXPECT_EQ(ReadFileBytes(Victim()), "precious");
    EXPECT_EQ(ReadFileBytes(Folder() / "old.crd"), "old");

    // The source is still the "t" left by the last refused round. Success takes its old name away,
    // so it has to be written again before the next publishing.
    EXPECT_EQ(PublishFile(Folder() / "t", Folder() / "new.crd", false), 0);
    EXPECT_EQ(ReadFileBytes(Folder() / "new.crd"), "fresh");
    EXPECT_FALSE(std::filesystem::exists(Folder() / "t"));
    WriteFileBytes(Folder() / "t", "newer");
    EXPECT_EQ(PublishFile(Folder() / "t", Folder() / "old.crd", true), 0);
    EXPECT_EQ(ReadFileBytes(Folder() / "old.crd"), "newer");
}

} // namespace
} // namespace fw::platform
