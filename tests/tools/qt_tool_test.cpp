// fretwise-tool loads neither Qt nor the synthesizer at its start, and hands the commands that
// need Qt over to fretwise-tool-qt, which it finds beside itself or where an install puts it.
#include "platform/test_files.h"
#include "support/run_process.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fw {
namespace {

namespace fs = std::filesystem;

class QtToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("fretwise-qt-tool-test-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A copy of a program at `place` below the test's folder.
    fs::path Copy(const fs::path& program, const fs::path& place)
    {
        const fs::path copy = m_dir / place;
        fs::create_directories(copy.parent_path());
        fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
        return copy;
    }

    fs::path m_dir;
};

// Every library the tool's start loads, as the dynamic loader lists them.
TEST_F(QtToolTest, TheToolStartsWithoutQtOrTheSynthesizer)
{
    const test::ProcessResult libraries = test::RunProcess({"/usr/bin/ldd", FW_TOOL_PATH});
    ASSERT_EQ(libraries.exitCode, 0) << libraries.err;
    EXPECT_NE(libraries.out.find("libc.so"), std::string::npos) << libraries.out;
    for (const char* heavy : {"libQt", "libfluidsynth", "libasound", "libcurl", "libsodium"})
        EXPECT_EQ(libraries.out.find(heavy), std::string::npos) << heavy << " in\n" << libraries.out;
}

TEST_F(QtToolTest, WithoutFretwiseToolQtTheCommandsThatNeedQtSaySoAndFail)
{
    const fs::path tool = Copy(FW_TOOL_PATH, "alone/fretwise-tool");
    const test::ProcessResult run =
        test::RunProcess({tool.string(), "diagram", "C", "-o", (m_dir / "c.png").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "fretwise-tool: diagram needs fretwise-tool-qt, which is not installed (beside "
                       "fretwise-tool or in ../libexec/fretwise)\n");
    EXPECT_FALSE(fs::exists(m_dir / "c.png"));
    // Its usage is the tool's own, and needs no other program.
    const test::ProcessResult help = test::RunProcess({tool.string(), "diagram", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: fretwise-tool diagram CHORD", 0), 0u) << help.out;
    // The engine's commands run as ever.
    test::WriteFileBytes(m_dir / "song.crd", "G C G D\r\n");
    const test::ProcessResult key = test::RunProcess({tool.string(), "key", (m_dir / "song.crd").string()});
    EXPECT_EQ(key.exitCode, 0) << key.err;
    EXPECT_EQ(key.out, "7\tG Major / E Minor\n");
}

#ifdef FW_QT_TOOL_PATH
// From the build tree (both programs in one folder) and from an install (fretwise-tool in bin,
// fretwise-tool-qt in libexec/fretwise), the command's output and status are the helper's own.
TEST_F(QtToolTest, TheCommandsThatNeedQtRunInFretwiseToolQtWhereverItLies)
{
    struct Layout
    {
        const char* what;
        const char* tool;
        const char* helper;
    };
    for (const Layout& layout :
         {Layout{"build tree", "build/fretwise-tool", "build/fretwise-tool-qt"},
          Layout{"install", "usr/bin/fretwise-tool", "usr/libexec/fretwise/fretwise-tool-qt"}}) {
        const fs::path tool = Copy(FW_TOOL_PATH, layout.tool);
        Copy(FW_QT_TOOL_PATH, layout.helper);
        const fs::path picture = m_dir / (std::string(layout.what) + ".png");
        const test::ProcessResult run =
            test::RunProcess({tool.string(), "diagram", "Am7", "-o", picture.string()});
        EXPECT_EQ(run.exitCode, 0) << layout.what << ": " << run.err;
        EXPECT_EQ(test::ReadFileBytes(picture).substr(1, 3), "PNG") << layout.what;
        // A refused option is the helper's usage error, reported as the tool's.
        const test::ProcessResult wrong =
            test::RunProcess({tool.string(), "diagram", "Am7", "--scale", "9", "-o", picture.string()});
        EXPECT_EQ(wrong.exitCode, 2) << layout.what;
        EXPECT_EQ(wrong.err.rfind("fretwise-tool: ", 0), 0u) << wrong.err;
    }
}
#endif

} // namespace
} // namespace fw
