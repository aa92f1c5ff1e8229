/*
 * Tests the settings file at two levels. The text tests work in memory: they build or parse a
 * RegistryDocument, look values up and compare the printed form. The file tests go through
 * ReadRegistryFile and UpdateRegistryFile on a file inside a TestEnvironment, and check what is
 * left on disk after damage, refusals, oversized content, held locks and links. Their fixture
 * installs a handler that records each unreadable file set aside, so a test can tell whether a
 * copy was made and where.
 */
#include "param_names.h"
#include "platform/registry_file.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fw::platform {
namespace {

constexpr const char* kKey = "SOFTWARE\\Quillon\\Fretwise";

// Sections and values are printed in the order they were added, with a blank line between
// sections. The empty name is written as a bare @ instead of an empty pair of quotes.
TEST(RegistryTextTest, WritesOneSectionPerKeyAndQuotedValues)
{
    RegistryDocument doc;
    SetValue(doc, kKey, "FRWPort", "80");
    // Quotes, a backslash and a line feed must all be escaped. A raw line feed would cut the value
    // into two lines, neither of them readable.
    SetValue(doc, kKey, "MIDI Device", "Synth \"A\"\\1\nline");
    SetValue(doc, kKey, "", "unnamed");
    SetValue(doc, "SOFTWARE\\Ombrel\\Pellmark\\Pellvane", "DataDirectory", "D:\\Data");
    EXPECT_EQ(FormatRegistryText(doc), "[SOFTWARE\\Quillon\\Fretwise]\n"
                                       "\"FRWPort\"=\"80\"\n"
                                       "\"MIDI Device\"=\"Synth \\\"A\\\"\\\\1\\nline\"\n"
                                       "@=\"unnamed\"\n"
                                       "\n"
                                       "[SOFTWARE\\Ombrel\\Pellmark\\Pellvane]\n"
                                       "\"DataDirectory\"=\"D:\\\\Data\"\n");
}

TEST(RegistryTextTest, EveryByteButNulRoundTripsInNamesAndValues)
{
    // Holds the 255 bytes from 1 to 255. NUL is left out because the parser rejects it inside
    // quotes.
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    // Each text resembles some piece of the syntax: a header, a comment, the unnamed value, an
    // escape or a line end. The names must also differ when case is ignored, or a later SetValue
    // would overwrite an earlier one.
    const std::vector<std::string> texts = {
        "",       "MIDI Device", "@",         "a=b",   "\"quoted\"", "back\\slash", "[x]",      "; semi",
        "# hash", " padded ",    "new\nline", "cr\rx", "tab\tx",     "\xC3\xA9",    "\x80\xFF", all};
    RegistryDocument doc;
    // Pairs each name with the text at the other end of the list, so every text serves once as a
    // name and once as a value. With 16 texts, name 0 gets text 15 and name 15 gets text 0.
    for (std::size_t i = 0; i < texts.size(); ++i)
        SetValue(doc, kKey, texts[i], texts[texts.size() - 1 - i]);
    const RegistryDocument read = ParseRegistryText(FormatRegistryText(doc));
    EXPECT_EQ(read.unreadableLines, 0u);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string* value = FindValue(read, kKey, texts[i]);
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, texts[texts.size() - 1 - i]) << i;
    }
    // Order survives the round trip as well as content, since the vectors are compared element by
    // element.
    EXPECT_EQ(ValueNames(read, kKey), texts);
}

struct ParseCase
{
    const char* text;
    // How many lines the parser must count as unreadable. Comments and blank lines do not count.
    std::size_t unreadable;
    const char* name; // a value expected to be readable, or null
    // Compared only when a name is given, so it is null together with the name.
    const char* data;
};

class RegistryParseTest : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(RegistryParseTest, ReadsWhatCanBeRead)
{
    const ParseCase& c = GetParam();
    const RegistryDocument doc = ParseRegistryText(c.text);
    EXPECT_EQ(doc.unreadableLines, c.unreadable) << c.text;
    // A null name means that the case checks the count alone.
    if (c.name) {
        const std::string* value = FindValue(doc, kKey, c.name);
        ASSERT_NE(value, nullptr) << c.text;
        EXPECT_EQ(*value, c.data);
    }
}

// One bad line is counted and skipped, and reading goes on with the next. In the truncated case A
// is still found while the cut-off B counts as 1. A value before the first header is unreadable
// too, as there is no key to hold it.
INSTANTIATE_TEST_SUITE_P(
    Lines, RegistryParseTest,
    ::testing::Values(
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"\n", 0, "A", "1"},
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\r\n\"A\"=\"1\"\r\n", 0, "A", "1"},   // CR LF
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\n  \"A\" = \"1\"  \n", 0, "A", "1"}, // blanks
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"", 0, "A", "1"},         // no last LF
        ParseCase{"; comment\n\n[SOFTWARE\\Quillon\\Fretwise]\n# note\n@=\"d\"\n", 0, "", "d"},
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"\n\"B\"=\"www.exa", 1, "A", "1"}, // truncated
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\n\x01\x02garbage\xff\n\"A\"=\"1\"\n", 1, "A", "1"},
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\nA=1\n\"A\"=\"2\"\n", 1, "A", "2"}, // unquoted
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\" junk\n", 1, nullptr, nullptr},
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"bad \\q\"\n", 1, nullptr, nullptr},
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"nul \\x00\"\n", 1, nullptr, nullptr},
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"x\\x4\"\n", 1, nullptr, nullptr},
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\n\"A\"\n", 1, nullptr, nullptr},
        ParseCase{"\"A\"=\"outside\"\n[SOFTWARE\\Quillon\\Fretwise]\n", 1, nullptr, nullptr},
        ParseCase{"[SOFTWARE\\\\Quillon]\n[SOFTWARE\\Quillon\\Fretwise\n", 2, nullptr, nullptr},
        // Any run of CRs before the LF is the line end; a CR elsewhere is part of the line.
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\r\r\n\"A\"=\"1\"\r\r\r\n", 0, "A", "1"},
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"\r\r", 0, "A", "1"},
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"\r \n\"B\"=\"2\"\n", 1, "B", "2"},
        // A damaged header ends the section before it: what follows belongs to no known key.
        ParseCase{"[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"\n[SOFTWARE\\Other\n\"B\"=\"2\"\n", 2, "A", "1"},
        ParseCase{"[SOFTWARE\\Other\n\"B\"=\"2\"\n[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"3\"\n", 2, "A",
                  "3"}),
    test::NumberedParamNames<ParseCase>([](const ParseCase& c) {
        // Labels a case by what follows the shared header, which is where the cases differ. The
        // returned view points into the string literal of the case, so it stays valid after the
        // lambda returns.
        std::string_view text = c.text;
        constexpr std::string_view kSection = "[SOFTWARE\\Quillon\\Fretwise]";
        if (text.starts_with(kSection))
            text.remove_prefix(kSection.size());
        return text;
    }));

TEST(RegistryTextTest, ValuesAfterADamagedHeaderNeverJoinThePreviousKey)
{
    // The third line lacks its closing bracket. If the parser merely skipped it, FRWPort would
    // fall under the Fretwise key above and change that program's settings.
    const RegistryDocument doc = ParseRegistryText(
        "[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"\n[SOFTWARE\\Other\n\"FRWPort\"=\"21\"\n");
    EXPECT_EQ(FindValue(doc, kKey, "FRWPort"), nullptr);
    EXPECT_EQ(ValueNames(doc, kKey), std::vector<std::string>{"A"});
    // Printing keeps only what was read, so a write never makes the stray value the key's.
    EXPECT_EQ(FormatRegistryText(doc), "[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"\n");
}

TEST(RegistryTextTest, ValuesListEachNameOnceWithItsFirstText)
{
    // K and k are one key split over two sections, with L between them. "A" repeats "a" and "B"
    // repeats "b", so the first text of each wins: a=1, b=3 and the unnamed value u.
    const RegistryDocument doc = ParseRegistryText(
        "[K]\n\"a\"=\"1\"\n\"A\"=\"2\"\n[L]\n\"c\"=\"9\"\n[k]\n\"b\"=\"3\"\n\"B\"=\"4\"\n@=\"u\"\n");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Values(doc, "K"), (Pairs{{"a", "1"}, {"b", "3"}, {"", "u"}}));
    EXPECT_EQ(ValueNames(doc, "K"), (std::vector<std::string>{"a", "b", ""}));
    // Listing and lookup must agree on which duplicate counts, or a caller would see two different
    // values for one name.
    for (const auto& [name, data] : Values(doc, "K"))
        EXPECT_EQ(*FindValue(doc, "K", name), data);
}

TEST(RegistryTextTest, NulInsideQuotesIsUnreadable)
{
    // The length is passed explicitly because a string built from the bare pointer would end at
    // the embedded NUL. One is taken off for the terminator that the compiler adds.
    const char raw[] = "[K]\n\"A\"=\"a\0b\"\n\"B\"=\"2\"\n";
    const std::string text(raw, sizeof raw - 1);
    const RegistryDocument doc = ParseRegistryText(text);
    EXPECT_EQ(doc.unreadableLines, 1u);
    EXPECT_EQ(FindValue(doc, "K", "A"), nullptr);
    // The damage stays within its own line, and B on the next line is still read.
    ASSERT_NE(FindValue(doc, "K", "B"), nullptr);
}

TEST(RegistryTextTest, KeysAndNamesIgnoreAsciiCaseAndKeepTheirFirstSpelling)
{
    RegistryDocument doc = ParseRegistryText("[Software\\Quillon\\Fretwise]\n\"FRWServer\"=\"a\"\n");
    ASSERT_NE(FindValue(doc, "SOFTWARE\\QUILLON\\fretwise", "frwserver"), nullptr);
    // True because the data changed from "a" to "b". The existing entry is updated in place, so
    // neither the header nor the name takes the caller's spelling.
    EXPECT_TRUE(SetValue(doc, kKey, "FRWSERVER", "b"));
    EXPECT_EQ(FormatRegistryText(doc), "[Software\\Quillon\\Fretwise]\n\"FRWServer\"=\"b\"\n");
}

TEST(RegistryTextTest, ParentKeysExistThroughTheirChildren)
{
    RegistryDocument doc;
    EXPECT_TRUE(AddKey(doc, "A\\B\\C"));
    // A\B is already there as the parent of A\B\C, so nothing is added and the answer is false.
    EXPECT_FALSE(AddKey(doc, "A\\B"));
    EXPECT_TRUE(KeyExists(doc, "A"));
    EXPECT_TRUE(KeyExists(doc, "a\\b"));
    // A\BC begins with the text of A\B but is another key. A parent match has to end at a
    // backslash.
    EXPECT_FALSE(KeyExists(doc, "A\\BC"));
    EXPECT_FALSE(KeyExists(doc, "A\\B\\C\\D"));
}

TEST(RegistryTextTest, NewValuesJoinTheirKeysFirstSectionAndCommentsStay)
{
    RegistryDocument doc =
        ParseRegistryText("; kept\n[K]\n\"A\"=\"1\"\n; about B\n\n[L]\n\"X\"=\"9\"\n[K]\n");
    // B goes right after the last value of the first [K] section, ahead of the comment that
    // follows, and not into the empty second [K].
    EXPECT_TRUE(SetValue(doc, "K", "B", "2"));
    EXPECT_TRUE(DeleteValue(doc, "L", "X"));
    // The first call removed X, so this one has nothing to delete. The emptied [L] header still
    // stays in the printed text.
    EXPECT_FALSE(DeleteValue(doc, "L", "X"));
    EXPECT_EQ(FormatRegistryText(doc), "; kept\n[K]\n\"A\"=\"1\"\n\"B\"=\"2\"\n; about B\n\n[L]\n[K]\n");
}

TEST(RegistryTextTest, KeyPathsMustBeNamesJoinedBySingleBackslashes)
{
    EXPECT_TRUE(IsValidKeyPath("SOFTWARE\\Quillon\\Fretwise"));
    EXPECT_TRUE(IsValidKeyPath("With Space\\[x]"));
    // Covers an empty path, a backslash at either end, an empty middle name and control
    // characters. A line feed in a key would break its header line in two.
    for (const char* bad : {"", "\\A", "A\\", "A\\\\B", "A\nB", "A\tB"})
        EXPECT_FALSE(IsValidKeyPath(bad)) << bad;
}

TEST(RegistryFilePathTest, FollowsEnvironment)
{
    test::TestEnvironment env;
    EXPECT_EQ(RegistryFilePath(), env.RegistryFile());
    // An empty override counts as no override, so the path comes from the config folder just as
    // when the variable is removed below.
    env.Set("FRETWISE_REGISTRY", "");
    EXPECT_EQ(RegistryFilePath(), env.Root() / "config" / "fretwise" / "registry.ini");
    env.Set("FRETWISE_REGISTRY", std::nullopt);
    EXPECT_EQ(RegistryFilePath(), env.Root() / "config" / "fretwise" / "registry.ini");
    env.Set("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(RegistryFilePath(), env.Root() / "home" / ".config" / "fretwise" / "registry.ini");
    // A relative config folder is ignored and the home folder is used, so the result never depends
    // on the working directory.
    env.Set("XDG_CONFIG_HOME", "relative");
    EXPECT_EQ(RegistryFilePath(), env.Root() / "home" / ".config" / "fretwise" / "registry.ini");
}

// Gives each file test a fresh environment and a record of the unreadable files that were set
// aside.
class RegistryFileTest : public ::testing::Test
{
protected:
    static int Set(const std::filesystem::path& file, const std::string& name, const std::string& data)
    {
        // SetValue returns false when the value already holds this data. Passing that on through
        // `changed` is what lets the update skip the write.
        return UpdateRegistryFile(file, [&](RegistryDocument& doc, bool& changed) {
            changed = SetValue(doc, kKey, name, data);
            return 0;
        });
    }

    // Static because Remember is handed over as a plain function and has no fixture object to
    // reach.
    static inline std::vector<std::pair<std::string, std::string>> s_kept;
    static void Remember(const std::string& file, const std::string& copy)
    {
        s_kept.emplace_back(file, copy);
    }

    void SetUp() override
    {
        // The list outlives each fixture object, so entries from an earlier test would spoil the
        // counts.
        s_kept.clear();
        SetUnreadableFileHandler(&Remember);
    }
    // Takes the handler out again so that it does not stay installed for tests outside this
    // fixture.
    void TearDown() override { SetUnreadableFileHandler(nullptr); }

    test::TestEnvironment env;
};

TEST_F(RegistryFileTest, FirstWriteKeepsAnUnreadableFileBesideIt)
{
    // Two lines are damaged: the one starting with a control byte, and the last, which ends inside
    // its quotes.
    const std::string original =
        "; mine\n[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"\n\x01garbage\n\"B\"=\"tru";
    test::WriteFileBytes(env.RegistryFile(), original);

    RegistryDocument doc;
    ASSERT_EQ(ReadRegistryFile(env.RegistryFile(), doc), 0);
    EXPECT_EQ(doc.unreadableLines, 2u);
    ASSERT_NE(FindValue(doc, kKey, "A"), nullptr);

    // Reading alone leaves the damage in place. This first real change copies the old bytes aside,
    // then writes only what could be read plus C.
    ASSERT_EQ(Set(env.RegistryFile(), "C", "3"), 0);
    const std::filesystem::path bad = env.RegistryFile().string() + ".bad";
    EXPECT_EQ(test::ReadFileBytes(bad), original);
    ASSERT_EQ(s_kept.size(), 1u);
    EXPECT_EQ(s_kept[0].first, env.RegistryFile().string());
    EXPECT_EQ(s_kept[0].second, bad.string());
    EXPECT_EQ(test::ReadFileBytes(env.RegistryFile()),
              "; mine\n[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"\n\"C\"=\"3\"\n");

    // The file is whole again: later writes leave the copy alone.
    ASSERT_EQ(Set(env.RegistryFile(), "D", "4"), 0);
    EXPECT_EQ(s_kept.size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(bad), original);
}

TEST_F(RegistryFileTest, AChangeThatChangesNothingLeavesAnUnreadableFileAlone)
{
    const std::string original = "[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"\ngarbage\n";
    test::WriteFileBytes(env.RegistryFile(), original);
    // A already holds "1", so `changed` is false. Without a write nothing is lost, and no copy is
    // needed.
    ASSERT_EQ(Set(env.RegistryFile(), "A", "1"), 0);
    EXPECT_EQ(test::ReadFileBytes(env.RegistryFile()), original);
    EXPECT_FALSE(std::filesystem::exists(env.RegistryFile().string() + ".bad"));
    EXPECT_TRUE(s_kept.empty());
}

TEST_F(RegistryFileTest, AFileThatCannotBeReadIsNeverReplaced)
{
    std::filesystem::create_directories(env.RegistryFile()); // a folder where the file should be
    RegistryDocument doc;
    EXPECT_EQ(ReadRegistryFile(env.RegistryFile(), doc), EISDIR);
    // The update passes on the error from reading. Carrying on with an empty document would throw
    // away whatever is really there.
    EXPECT_EQ(Set(env.RegistryFile(), "A", "1"), EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(env.RegistryFile()));
}

TEST_F(RegistryFileTest, ARefusedChangeWritesNothing)
{
    ASSERT_EQ(Set(env.RegistryFile(), "A", "1"), 0);
    const std::string before = test::ReadFileBytes(env.RegistryFile());
    EXPECT_EQ(UpdateRegistryFile(env.RegistryFile(),
                                 [](RegistryDocument& doc, bool& changed) {
                                     // The document in memory is altered and marked as changed,
                                     // yet the nonzero return wins: nothing reaches the disk and
                                     // the caller gets the same error.
                                     changed = SetValue(doc, kKey, "A", "2");
                                     return EPERM;
                                 }),
              EPERM);
    EXPECT_EQ(test::ReadFileBytes(env.RegistryFile()), before);
}

TEST_F(RegistryFileTest, KeepsTheFilesPermissionsAndMakesNewFilesPrivate)
{
    ASSERT_EQ(Set(env.RegistryFile(), "A", "1"), 0);
    EXPECT_EQ(std::filesystem::status(env.RegistryFile()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // 0640 differs from the 0600 given to new files, so a rewrite that did not carry the mode over
    // would show.
    std::filesystem::permissions(env.RegistryFile(), std::filesystem::perms(0640));
    ASSERT_EQ(Set(env.RegistryFile(), "A", "2"), 0);
    EXPECT_EQ(std::filesystem::status(env.RegistryFile()).permissions(), std::filesystem::perms(0640));
}

TEST_F(RegistryFileTest, AFileBeyondTheLimitIsNeverReadAndIsKeptAsideByTheFirstWrite)
{
    // A real settings text, too long: every value of it is as good as lost.
    std::string original = "[SOFTWARE\\Quillon\\Fretwise]\n";
    // Stops with the first line that takes the text past the limit, so the file is only slightly
    // too long.
    for (int i = 0; original.size() <= kMaxRegistryFileBytes; ++i)
        original += "\"Value" + std::to_string(i) + "\"=\"" + std::string(200, 'v') + "\"\n";
    test::WriteFileBytes(env.RegistryFile(), original);
    RegistryDocument doc;
    EXPECT_EQ(ReadRegistryFile(env.RegistryFile(), doc), EFBIG);
    // The size is refused as a whole: no partial document is handed out that a caller might take
    // for the full settings.
    EXPECT_TRUE(doc.lines.empty());

    // Unlike a folder in the file's place, an oversized file does not block the write. It is moved
    // aside as unreadable, and the new text starts from an empty document.
    ASSERT_EQ(Set(env.RegistryFile(), "A", "1"), 0);
    EXPECT_EQ(test::ReadFileBytes(env.RegistryFile().string() + ".bad"), original);
    EXPECT_EQ(test::ReadFileBytes(env.RegistryFile()), "[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"\n");
    EXPECT_EQ(s_kept.size(), 1u);
}

TEST_F(RegistryFileTest, AWriteThatWouldPassTheLimitIsRefused)
{
    // A file just short of the limit, which one more value would pass.
    std::string text = "[SOFTWARE\\Quillon\\Fretwise]\n";
    const std::string line = "\"Value\"=\"" + std::string(200, 'v') + "\"\n";
    // Ends with less than one line of room. A line here takes 211 bytes and the one added below
    // 264, so that write must pass the limit.
    while (text.size() + line.size() <= kMaxRegistryFileBytes)
        text += line;
    test::WriteFileBytes(env.RegistryFile(), text);
    const std::string before = test::ReadFileBytes(env.RegistryFile());
    EXPECT_EQ(Set(env.RegistryFile(), "One more", std::string(250, 'v')), EFBIG);
    EXPECT_EQ(test::ReadFileBytes(env.RegistryFile()), before);
    // The old file is readable, so a refused write must not set it aside either.
    EXPECT_TRUE(s_kept.empty());
}

TEST_F(RegistryFileTest, AFifoOrADeviceInTheFilesPlaceFailsAtOnce)
{
    std::filesystem::create_directories(env.RegistryFile().parent_path());
    ASSERT_EQ(::mkfifo(env.RegistryFile().c_str(), 0600), 0);
    // In a child with an alarm, so that a read that waits for a writer fails the test instead of
    // hanging it.
    const pid_t child = ::fork();
    // The child reports through its exit status, since a failed expectation here would not reach
    // the parent. Leaving by _exit skips the destructors of the test objects copied by the fork.
    if (child == 0) {
        ::alarm(20);
        RegistryDocument doc;
        // The FIFO has no writer, so a plain blocking open would wait. /dev/zero would never reach
        // an end, so it must be refused by its type, not its size.
        const bool refused = ReadRegistryFile(env.RegistryFile(), doc) == EINVAL &&
                             Set(env.RegistryFile(), "A", "1") == EINVAL &&
                             ReadRegistryFile("/dev/zero", doc) == EINVAL;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by the alarm did not exit normally, so a hang fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(std::filesystem::status(env.RegistryFile()).type(), std::filesystem::file_type::fifo);
}

// Holds the settings file's lock as another process would (flock locks belong to an open file,
// so a second open of the lock file in this process competes like another process).
class HeldLock
{
public:
    explicit HeldLock(const std::filesystem::path& file)
    {
        // The folder may not exist yet, and opening with O_CREAT makes only the file.
        std::filesystem::create_directories(file.parent_path());
        m_fd = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Without LOCK_NB this waits until the lock is free. The lock is taken on the file ending
        // in ".lock", not on the settings file.
        m_locked = m_fd >= 0 && ::flock(m_fd, LOCK_EX) == 0;
    }
    ~HeldLock() { Release(); }
    bool Locked() const { return m_locked; }
    // Closing the only descriptor gives up the lock. Resetting it to -1 makes a second call
    // harmless, which matters because the destructor calls this again.
    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    // Set by the constructor alone, so a test can check that the lock was really obtained.
    bool m_locked = false;
};

TEST_F(RegistryFileTest, AHeldLockIsWaitedForABoundedTime)
{
    ASSERT_EQ(Set(env.RegistryFile(), "A", "old"), 0);
    auto setA = [&](const char* data, std::chrono::milliseconds timeout) {
        return UpdateRegistryFile(
            env.RegistryFile(),
            [&](RegistryDocument& doc, bool& changed) {
                changed = SetValue(doc, kKey, "A", data);
                return 0;
            },
            timeout);
    };
    {
        HeldLock lock(env.RegistryFile());
        ASSERT_TRUE(lock.Locked());
        // The lock is held for the whole call, so the update must give up after 200 ms and leave
        // "old" in place.
        EXPECT_EQ(setA("new", std::chrono::milliseconds(200)), ETIMEDOUT);
        RegistryDocument doc;
        ASSERT_EQ(ReadRegistryFile(env.RegistryFile(), doc), 0); // readers never wait
        EXPECT_EQ(*FindValue(doc, kKey, "A"), "old");
    }
    {
        // A lock given up while the change waits lets the change through.
        HeldLock lock(env.RegistryFile());
        // Releases after 100 ms, well within the 30 seconds allowed below. The join must come
        // before the scope ends, or the destructor could touch the descriptor while this thread
        // does.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            lock.Release();
        });
        EXPECT_EQ(setA("new", std::chrono::seconds(30)), 0);
        release.join();
    }
    RegistryDocument doc;
    ASSERT_EQ(ReadRegistryFile(env.RegistryFile(), doc), 0);
    EXPECT_EQ(*FindValue(doc, kKey, "A"), "new");
}

TEST_F(RegistryFileTest, ALinkIsWrittenThroughAndTheTargetKeepsItsMode)
{
    namespace fs = std::filesystem;
    const fs::path folder = env.RegistryFile().parent_path();
    const fs::path real = folder / "dotfiles" / "real.ini";
    test::WriteFileBytes(real, "[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"\n");
    fs::permissions(real, fs::perms(0640));
    // The target is relative, so it is resolved from the link's own folder and not from the
    // working directory.
    fs::create_symlink("dotfiles/real.ini", env.RegistryFile());

    ASSERT_EQ(Set(env.RegistryFile(), "B", "2"), 0);
    // Renaming a new file over the link would have turned it into a regular file and left the
    // target stale.
    EXPECT_TRUE(fs::is_symlink(env.RegistryFile()));
    EXPECT_EQ(test::ReadFileBytes(real), "[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"\n\"B\"=\"2\"\n");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));

    // A link to a file not made yet makes it.
    fs::remove(env.RegistryFile());
    fs::create_symlink("dotfiles/new.ini", env.RegistryFile());
    ASSERT_EQ(Set(env.RegistryFile(), "C", "3"), 0);
    EXPECT_TRUE(fs::is_symlink(env.RegistryFile()));
    EXPECT_EQ(test::ReadFileBytes(folder / "dotfiles" / "new.ini"),
              "[SOFTWARE\\Quillon\\Fretwise]\n\"C\"=\"3\"\n");
    // Temporary files would be left beside the target, so that is the folder searched.
    for (const auto& entry : fs::directory_iterator(folder / "dotfiles"))
        EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();
}

} // namespace
} // namespace fw::platform
