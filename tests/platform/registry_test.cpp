/*
 * Tests the handle-based registry calls, in one process and between several. The helpers open or
 * create a key, do one operation and return its error code, while Spawn and WaitExit run a body in
 * a forked child and turn its end into a number. Handles hold no copy of the data: the file is the
 * only state shared, which lets the tests edit it by hand, write it from two processes at once or
 * kill a writer and then read the result.
 */
#include "platform/registry_file.h"
#include "platform/registry_functions.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fw::platform {
namespace {

constexpr const char* kKey = "SOFTWARE\\Quillon\\Fretwise";

int SetOne(const std::string& key, const std::string& name, const std::string& data)
{
    RegistryKey handle;
    if (int err = RegCreateKey(key, handle))
        return err;
    // The error is kept until the handle is closed, so a failed write closes it too.
    int err = RegSetValue(handle, name, data);
    RegCloseKey(handle);
    return err;
}

// Returns an empty string on failure, which looks the same as an empty value; callers that care
// pass `status`.
std::string QueryOne(const std::string& key, const std::string& name, int* status = nullptr)
{
    RegistryKey handle;
    std::string data;
    int err = RegOpenKey(key, handle);
    if (!err)
        err = RegQueryValue(handle, name, data, 1 << 20);
    if (status)
        *status = err;
    return data;
}

// Runs `body` in a child process; returns its pid. The child exits 0 when body returns true.
template <typename Body> pid_t Spawn(Body body)
{
    pid_t pid = ::fork();
    // The child never returns into the test: _exit ends it without running the parent's
    // destructors or exit handlers.
    if (pid == 0)
        ::_exit(body() ? 0 : 1);
    return pid;
}

int WaitExit(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Follows the shell's convention, so death by SIGKILL, signal 9, gives 137 and cannot be
    // confused with exit codes 0 and 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class RegistryTest : public ::testing::Test
{
protected:
    test::TestEnvironment env;
};

TEST_F(RegistryTest, OpenCreateQuerySetDeleteClose)
{
    RegistryKey key;
    EXPECT_EQ(RegOpenKey(kKey, key), ENOENT);
    EXPECT_FALSE(key.IsOpen());
    ASSERT_EQ(RegCreateKey(kKey, key), 0);
    EXPECT_TRUE(key.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(env.RegistryFile())); // created with its folders

    // Starts with other text to show that a failed query empties the string instead of leaving an
    // old value behind.
    std::string data = "old";
    EXPECT_EQ(RegQueryValue(key, "FRWPort", data, 259), ENOENT);
    EXPECT_EQ(data, "");
    ASSERT_EQ(RegSetValue(key, "FRWPort", "80"), 0);
    ASSERT_EQ(RegQueryValue(key, "FRWPort", data, 259), 0);
    EXPECT_EQ(data, "80");
    // A limit of 1 is too small for "80". The query fails as a whole and returns no shortened
    // value.
    EXPECT_EQ(RegQueryValue(key, "FRWPort", data, 1), EOVERFLOW);
    EXPECT_EQ(data, "");

    ASSERT_EQ(RegSetValue(key, "", "unnamed"), 0);
    std::vector<std::string> names;
    ASSERT_EQ(RegEnumValueNames(key, names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"FRWPort", ""}));

    EXPECT_EQ(RegDeleteValue(key, "FRWPort"), 0);
    EXPECT_EQ(RegDeleteValue(key, "FRWPort"), ENOENT);
    // The explicit length of 3 carries the NUL into the string. It is refused on writing because
    // the file format could not read it back.
    EXPECT_EQ(RegSetValue(key, "A", std::string("a\0b", 3)), EINVAL);

    RegCloseKey(key);
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(RegSetValue(key, "A", "1"), EBADF);
    EXPECT_EQ(RegQueryValue(key, "", data, 259), EBADF);

    ASSERT_EQ(RegOpenKey(kKey, key), 0); // the key stays when its values go
    // The path belongs to the very handle being filled, so the call must not clear the handle
    // before it has finished with the path.
    ASSERT_EQ(RegOpenKey(key.Path(), key), 0);
    EXPECT_EQ(key.Path(), kKey);
}

TEST_F(RegistryTest, CreatesParentsAndRefusesPathsThatAreNotKeys)
{
    RegistryKey key;
    ASSERT_EQ(RegCreateKey("A\\B\\C", key), 0);
    EXPECT_EQ(RegOpenKey("A", key), 0);
    EXPECT_EQ(RegOpenKey("A\\B", key), 0);
    EXPECT_EQ(RegOpenKey("A\\B\\C\\D", key), ENOENT);
    for (const char* bad : {"", "\\A", "A\\", "A\\\\B", "A\nB"}) {
        EXPECT_EQ(RegCreateKey(bad, key), EINVAL) << bad;
        EXPECT_EQ(RegOpenKey(bad, key), EINVAL) << bad;
    }
}

TEST_F(RegistryTest, EveryCallReadsTheFileAsItIsNow)
{
    RegistryKey key;
    ASSERT_EQ(SetOne(kKey, "FRWServer", "one"), 0);
    ASSERT_EQ(RegOpenKey(kKey, key), 0);

    // Another program edits the file by hand while the key is open.
    test::WriteFileBytes(env.RegistryFile(), "[SOFTWARE\\Quillon\\Fretwise]\n\"FRWServer\"=\"two\"\n");
    std::string data;
    ASSERT_EQ(RegQueryValue(key, "FRWServer", data, 259), 0);
    EXPECT_EQ(data, "two");

    // And another running copy of the program writes a value.
    pid_t child = Spawn([] { return SetOne(kKey, "FRWServer", "three") == 0; });
    ASSERT_EQ(WaitExit(child), 0);
    ASSERT_EQ(RegQueryValue(key, "FRWServer", data, 259), 0);
    EXPECT_EQ(data, "three");
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kValuesEach = 300;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    // Returns the body for one child. `who` is captured by value because it is a parameter that is
    // gone once this lambda returns, while the pipe outlives both.
    auto writer = [&](char who) {
        return [&, who] {
            ::close(go[1]);
            char c;
            // End of file comes only when every copy of the write end is closed. That is why each
            // child closes its own first, and the parent closes its copy after both forks.
            if (::read(go[0], &c, 1) != 0) // both start when the pipe closes
                return false;
            // The names P0 to P299 and Q0 to Q299 never clash, so a missing one means that one
            // process overwrote the other's change with an older document.
            for (int i = 0; i < kValuesEach; ++i)
                if (SetOne(kKey, std::string(1, who) + std::to_string(i),
                           std::string(40, who) + std::to_string(i)))
                    return false;
            return true;
        };
    };
    pid_t first = Spawn(writer('P'));
    pid_t second = Spawn(writer('Q'));
    ::close(go[0]);
    ::close(go[1]);
    ASSERT_EQ(WaitExit(first), 0);
    ASSERT_EQ(WaitExit(second), 0);

    RegistryDocument doc;
    ASSERT_EQ(ReadRegistryFile(env.RegistryFile(), doc), 0);
    EXPECT_EQ(doc.unreadableLines, 0u);
    EXPECT_EQ(ValueNames(doc, kKey).size(), 2u * kValuesEach);
    for (char who : {'P', 'Q'}) {
        for (int i = 0; i < kValuesEach; ++i) {
            const std::string* value = FindValue(doc, kKey, std::string(1, who) + std::to_string(i));
            ASSERT_NE(value, nullptr) << who << i;
            EXPECT_EQ(*value, std::string(40, who) + std::to_string(i));
        }
    }
}

TEST_F(RegistryTest, AWriterKilledMidStreamLeavesAWholeFile)
{
    // Values large enough that a write takes a while, killed at several points of the stream.
    const std::string payload(300, 'x');
    // The number at which the next child starts, so the names run on without a gap from one round
    // to the next.
    int written = 0;
    for (int target : {5, 40, 120, 250}) {
        pid_t child = Spawn([&] {
            // Has no end of its own: the child stops only on an error, which makes it exit 1, or
            // when it is killed.
            for (int i = written;; ++i)
                if (SetOne(kKey, "V" + std::to_string(i), payload + std::to_string(i)))
                    return false;
        });
        RegistryDocument doc;
        // Polls until enough values are on disk. It relies on a file not made yet reading as an
        // empty document, and every read during the writes must succeed.
        while (ReadRegistryFile(env.RegistryFile(), doc) == 0 &&
               ValueNames(doc, kKey).size() < std::size_t(target))
            std::this_thread::yield();
        ::kill(child, SIGKILL);
        ASSERT_EQ(WaitExit(child), 128 + SIGKILL);

        ASSERT_EQ(ReadRegistryFile(env.RegistryFile(), doc), 0);
        EXPECT_EQ(doc.unreadableLines, 0u);
        const std::vector<std::string> names = ValueNames(doc, kKey);
        // The child may have written more between the last poll and the signal, so the count can
        // exceed the target.
        ASSERT_GE(names.size(), std::size_t(target));
        for (std::size_t i = 0; i < names.size(); ++i) {
            ASSERT_EQ(names[i], "V" + std::to_string(i)); // writes are whole and in order
            EXPECT_EQ(*FindValue(doc, kKey, names[i]), payload + std::to_string(i));
        }
        // With 7 values on disk, V0 to V6, the next child begins at V7.
        written = static_cast<int>(names.size());
        EXPECT_FALSE(std::filesystem::exists(env.RegistryFile().string() + ".bad"));
    }
    // The dead writer's lock went with it.
    EXPECT_EQ(SetOne(kKey, "after", "1"), 0);
    int status = -1;
    EXPECT_EQ(QueryOne(kKey, "after", &status), "1");
    EXPECT_EQ(status, 0);
}

} // namespace
} // namespace fw::platform
