/*
 * Writes log entries through the public log functions and compares the bytes that reach the disk.
 * The chosen log file and the level filter belong to the process, not to a test, so the LogTest
 * fixture sets both before a test body runs, and one test forks a child to look at the state
 * before any choice. Each test builds its own test environment and finds the log file below its
 * folders. Further tests cover level names, the folder the log is put in, folder creation,
 * concurrent writers and a module loaded at run time.
 */
#include "param_names.h"
#include "platform/path_mapping.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "support/log.h"
#include "support/settings_store.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fw {
namespace {

// Splits at newlines. A final newline adds no empty line, so "a\nb\n" gives two lines and an empty
// text gives none; the line counts in the tests rely on this.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// One entry line: the time, the level, the text and the extra text in braces.
const std::regex kEntry(R"((\d\d)/(\d\d)/(\d\d) (\d\d):(\d\d):(\d\d) <(\d+)> (.*)  \{(.*)\})");

class LogTest : public ::testing::Test
{
protected:
    // The file must be chosen before the level: InitLogFile empties it, and SetLogLevel then
    // writes its own entry there. Every LogTest therefore starts with one line in the log,
    // "Logging level set to 2".
    void SetUp() override
    {
        InitLogFile(kProgramLogFile);
        SetLogLevel(kLogHigh);
    }
    std::filesystem::path LogFile() const { return env.DataFolder() / "FRW.log"; }
    std::string Log() const { return test::ReadFileBytes(LogFile()); }
    // The entries after the "Logging level set to" line of SetUp.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> lines = Lines(Log());
        // Erasing from an empty vector is undefined, and the log is empty right after an
        // InitLogFile.
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }

    // As a member it is constructed before SetUp runs, so the log is already opened inside the
    // test's own folders.
    test::TestEnvironment env;
};

// The program's log lies in the user's state folder, not among the data: with no data directory
// set, $XDG_STATE_HOME/fretwise/FRW.log. A program beside a running one goes on writing it.
TEST(LogPlaceTest, TheLogLiesInTheStateFolderAndContinuingKeepsIt)
{
    test::TestEnvironment env;
    // Set before InitLogFile, which works out the file's place from the environment.
    env.Set("XDG_STATE_HOME", (env.Root() / "state").string());
    InitLogFile(kProgramLogFile);
    AddLogEntry(kProgramLogFile, kLogLow, "first", "");
    const std::filesystem::path log = env.Root() / "state" / "fretwise" / "FRW.log";
    EXPECT_NE(test::ReadFileBytes(log).find("first"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(env.DataFolder() / "FRW.log"));
    // Continuing must keep "first", while the InitLogFile at the end empties the same file. The
    // two calls differ just in that.
    ContinueLogFile(kProgramLogFile);
    AddLogEntry(kProgramLogFile, kLogLow, "second", "");
    EXPECT_NE(test::ReadFileBytes(log).find("first"), std::string::npos);
    EXPECT_NE(test::ReadFileBytes(log).find("second"), std::string::npos);
    InitLogFile(kProgramLogFile);
    EXPECT_EQ(test::ReadFileBytes(log), "");
}

TEST_F(LogTest, EntryHasTimeLevelTextAndBracedExtra)
{
    AddLogEntry(0, kLogLow, "Connected to host", "www.example.com:80");
    AddLogEntry(kProgramLogFile, kLogHigh, "No extra", "");
    const std::string log = Log();
    const std::vector<std::string> lines = Lines(log);
    // One line from SetUp plus the two entries. Identifier 0 means the current file, so both calls
    // land in the same log.
    ASSERT_EQ(lines.size(), 3u) << log;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, kEntry)) << lines[0];
    EXPECT_EQ(m[7], "0");
    EXPECT_EQ(m[8], "Logging level set to 2");
    EXPECT_EQ(m[9], "");
    ASSERT_TRUE(std::regex_match(lines[1], m, kEntry)) << lines[1];
    EXPECT_EQ(m[8], "Connected to host");
    EXPECT_EQ(m[9], "www.example.com:80");
    // The bounds pin the order of the fields: month before day, then the hour on a 24-hour clock.
    EXPECT_LE(std::stoi(m[1]), 12);
    EXPECT_LE(std::stoi(m[2]), 31);
    EXPECT_LE(std::stoi(m[4]), 23);
    EXPECT_TRUE(lines[2].ends_with(" <2> No extra  {}")) << lines[2];
    EXPECT_TRUE(log.ends_with("No extra  {}\n"));
}

TEST_F(LogTest, LineBreaksInATextContinueOnFurtherLines)
{
    AddLogEntry(0, kLogLow, "Registry Key K not created.\nStatus 5", "x");
    const std::vector<std::string> lines = Entries();
    // One entry makes two lines here. The time and level stand only on the first, the braces only
    // after the last, so a reader cannot take each line for an entry.
    ASSERT_EQ(lines.size(), 2u);
    // The prefix is 22 characters long: 17 for date and time, a space, "<0>" and another space.
    EXPECT_TRUE(std::regex_match(lines[0].substr(0, 22), std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d <0> )")))
        << lines[0];
    EXPECT_TRUE(lines[0].ends_with("<0> Registry Key K not created.")) << lines[0];
    EXPECT_EQ(lines[1], "Status 5  {x}");
}

// An entry is written when its level is not above the filter.
struct FilterCase
{
    unsigned filter;
    unsigned entryLevel;
    bool written;
};

class LogFilterTest : public LogTest, public ::testing::WithParamInterface<FilterCase>
{};

TEST_P(LogFilterTest, WritesOnlyLevelsUpToTheFilter)
{
    const FilterCase& c = GetParam();
    SetLogLevel(c.filter);
    AddLogEntry(0, c.entryLevel, "entry", "");
    const std::vector<std::string> lines = Entries(); // [0] is the new filter's own entry
    // The entry about the new filter has level 0, so it passes even filter 0. That is why one line
    // is expected when the tested entry is held back, and two when it is written.
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].ends_with("<0> Logging level set to " + std::to_string(c.filter) + "  {}"));
    EXPECT_EQ(lines.size(), c.written ? 2u : 1u) << c.filter << " " << c.entryLevel;
}

// The pairs sit on both sides of each limit, such as 99 against 99 and 999. The last one,
// 4294967295, would turn into -1 in a signed comparison and wrongly pass filter 1000.
INSTANTIATE_TEST_SUITE_P(
    Levels, LogFilterTest,
    ::testing::Values(FilterCase{0, 0, true}, FilterCase{0, 1, false}, FilterCase{2, 0, true},
                      FilterCase{2, 1, true}, FilterCase{2, 2, true}, FilterCase{2, 99, false},
                      FilterCase{99, 99, true}, FilterCase{99, 999, false}, FilterCase{999, 999, true},
                      FilterCase{999, 1000, false}, FilterCase{1000, 4294967295u, false}),
    test::ParamNames<FilterCase>([](const FilterCase& c) {
        return "filter " + std::to_string(c.filter) + " entry " + std::to_string(c.entryLevel);
    }));

// The name read back differs from the name set where the name is unknown: "Verbose" stores 999,
// which reads back as "All".
struct NameCase
{
    const char* name;
    unsigned level;
    const char* readBack;
};

class LogLevelNameTest : public LogTest, public ::testing::WithParamInterface<NameCase>
{};

TEST_P(LogLevelNameTest, NamesSetLevelsExactly)
{
    SetLogLevel(std::string(GetParam().name));
    std::string name;
    GetLogString(name, kLogCurrentLevel);
    EXPECT_EQ(name, GetParam().readBack);
    // The number is checked as well, because a name alone does not identify it: 0, 3 and 1000 all
    // read back as "Low".
    EXPECT_TRUE(
        Entries().back().ends_with("Logging level set to " + std::to_string(GetParam().level) + "  {}"));
}

// Names match by exact case, so "debug" is unknown and gives 999 instead of 99. The empty name is
// treated in the same way.
INSTANTIATE_TEST_SUITE_P(Names, LogLevelNameTest,
                         ::testing::Values(NameCase{"Low", 0, "Low"}, NameCase{"Medium", 1, "Medium"},
                                           NameCase{"High", 2, "High"}, NameCase{"Debug", 99, "Debug"},
                                           NameCase{"debug", 999, "All"}, NameCase{"All", 999, "All"},
                                           NameCase{"Verbose", 999, "All"}, NameCase{"", 999, "All"}),
                         test::ParamNames<NameCase>([](const NameCase& c) { return c.name; }));

// Numbers without a name of their own read as "Low". 9999 is no level but asks for the current
// one: "High" after SetUp, "Debug" once the level is 99.
TEST_F(LogTest, LevelNumbersHaveNames)
{
    const std::pair<unsigned, const char*> cases[] = {
        {0, "Low"}, {1, "Medium"}, {2, "High"},   {99, "Debug"}, {999, "All"},
        {5, "Low"}, {3, "Low"},    {1000, "Low"}, {9998, "Low"}, {9999, "High"}};
    for (const auto& [level, expected] : cases) {
        // The old content shows that the result replaces the string and is not appended to it.
        std::string name = "junk";
        GetLogString(name, level);
        EXPECT_EQ(name, expected) << level;
    }
    SetLogLevel(99u);
    std::string name;
    GetLogString(name, 9999);
    EXPECT_EQ(name, "Debug");
    EXPECT_EQ(GetLogFileID(), 1);
}

TEST_F(LogTest, InitEmptiesTheFile)
{
    AddLogEntry(0, kLogLow, "before", "");
    ASSERT_FALSE(Log().empty());
    InitLogFile(kProgramLogFile);
    // InitLogFile writes no entry of its own, and the level set earlier stays in force without
    // being logged again.
    EXPECT_EQ(Log(), "");
    AddLogEntry(0, kLogLow, "after", "");
    EXPECT_TRUE(Log().ends_with("<0> after  {}\n"));
}

// AddLogEntry appends only to a file that exists; creating one is left to InitLogFile. Deleting
// the log thus stops the logging until a file is there again, and an empty file put in place by
// hand is enough.
TEST_F(LogTest, EntriesAreDroppedWhileTheFileDoesNotExist)
{
    const std::filesystem::path other = env.DataFolder() / "Pellmark.log";
    AddLogEntry(2, kLogLow, "dropped", "");
    EXPECT_FALSE(std::filesystem::exists(other));
    std::filesystem::remove(LogFile());
    AddLogEntry(0, kLogLow, "dropped too", "");
    EXPECT_FALSE(std::filesystem::exists(LogFile()));

    test::WriteFileBytes(other, "");
    AddLogEntry(2, kLogLow, "kept", "");
    EXPECT_TRUE(test::ReadFileBytes(other).ends_with("<0> kept  {}\n"));
    std::string name;
    GetFilename(name, 2);
    EXPECT_EQ(name, "C:\\Pellmark.log");
    EXPECT_EQ(platform::MapPath(name), other);
}

TEST_F(LogTest, DataDirectoryIsCreatedLevelByLevelAndReadOnEveryCall)
{
    std::string name;
    GetFilename(name, kProgramLogFile);
    EXPECT_EQ(name, "\\FRW.log");

    // GetFilename itself creates the missing folders, as they are checked before InitLogFile is
    // called. The drive letter is dropped in the mapping, so "D:\Data\Logs" becomes Data/Logs
    // below the data folder.
    ASSERT_TRUE(SetRegistryString(kDataDirectoryKey, kDataDirectoryValue, "D:\\Data\\Logs"));
    GetFilename(name, kProgramLogFile);
    EXPECT_EQ(name, "D:\\Data\\Logs\\FRW.log");
    EXPECT_TRUE(std::filesystem::is_directory(env.DataFolder() / "Data" / "Logs"));
    InitLogFile(kProgramLogFile);
    AddLogEntry(0, kLogLow, "in the data directory", "");
    EXPECT_TRUE(
        test::ReadFileBytes(env.DataFolder() / "Data" / "Logs" / "FRW.log").ends_with("directory  {}\n"));

    const std::filesystem::path posix = env.Root() / "var" / "log" / "fretwise";
    ASSERT_TRUE(SetRegistryString(kDataDirectoryKey, kDataDirectoryValue, posix.string()));
    // No InitLogFile follows the change of directory: the next entry looks up the folder again and
    // finds this file, which has to exist beforehand for the entry to be kept.
    test::WriteFileBytes(posix / "FRW.log", "");
    AddLogEntry(0, kLogLow, "moved", "");
    EXPECT_TRUE(test::ReadFileBytes(posix / "FRW.log").ends_with("<0> moved  {}\n"));
}

struct FolderCase
{
    const char* folder; // "<root>" is the test's folder, "<winroot>" the same with backslashes
    // 0 on success, otherwise an errno value.
    int result;
    const char* created; // relative to the test folder, "<data>/..." relative to the data folder
};

class CreateFolderPathTest : public ::testing::TestWithParam<FolderCase>
{
protected:
    test::TestEnvironment env;
};

// Replaces the first occurrence only and returns the text unchanged if there is none.
std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    if (std::size_t at = text.find(what); at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

TEST_P(CreateFolderPathTest, CreatesEveryLevelAfterTheFixedPart)
{
    const FolderCase& c = GetParam();
    // In a network path the first two names are server and share. With the root /tmp/x the case
    // becomes \\tmp\x-missing\logs, whose share does not exist. With /var/tmp/x the share would be
    // the existing /var/tmp, and x-missing would simply be created as a level below it.
    if (c.result == ENOENT && std::distance(env.Root().begin(), env.Root().end()) != 3)
        GTEST_SKIP() << "the missing share must lie right below a top folder";
    const std::string root = env.Root().string();
    std::string windowsRoot = root;
    for (char& ch : windowsRoot)
        if (ch == '/')
            ch = '\\';
    std::string folder = Replace(c.folder, "<root>", root);
    folder = Replace(folder, "<winroot>", windowsRoot);
    EXPECT_EQ(CreateFolderPath(folder), c.result) << folder;
    if (c.created) {
        std::string created = c.created;
        // Skips the seven characters of "<data>/", slash included. A leading slash would make the
        // rest absolute, and joining it would discard the data folder.
        std::filesystem::path path =
            created.starts_with("<data>") ? env.DataFolder() / created.substr(7) : env.Root() / created;
        EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
    }
}

// The cases mix both separators, a trailing one and paths with no level to create, which succeed
// as well.
INSTANTIATE_TEST_SUITE_P(
    Folders, CreateFolderPathTest,
    ::testing::Values(FolderCase{"D:\\Data\\Logs", 0, "<data>/Data/Logs"},
                      FolderCase{"C:/a/b\\c\\", 0, "<data>/a/b/c"}, FolderCase{"C:", 0, "<data>/"},
                      FolderCase{"", 0, "<data>/"}, FolderCase{"\\Logs\\FRW", 0, "<data>/Logs/FRW"},
                      FolderCase{"<root>/x/y/z", 0, "x/y/z"},
                      // A network path: server and share are never created, the levels below are.
                      FolderCase{"\\<winroot>\\net\\logs", 0, "net/logs"},
                      FolderCase{"\\<winroot>-missing\\logs", ENOENT, nullptr}),
    test::NumberedParamNames<FolderCase>([](const FolderCase& c) { return c.folder; }));

TEST(CreateFolderPathFileTest, StopsAtALevelThatIsAFile)
{
    test::TestEnvironment env;
    test::WriteFileBytes(env.Root() / "file", "x");
    EXPECT_EQ(CreateFolderPath((env.Root() / "file" / "sub" / "deeper").string()), ENOTDIR);
    EXPECT_FALSE(std::filesystem::exists(env.Root() / "file" / "sub"));
}

// Each entry is over 300 bytes long and repeats a letter of its own thread, so a write broken up
// by another thread would show as a mixed line or a wrong count.
TEST_F(LogTest, EntriesFromManyThreadsNeverInterleave)
{
    constexpr int kThreads = 8;
    constexpr int kEntries = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            const std::string text = "thread " + std::to_string(t) + " " + std::string(300, char('a' + t));
            for (int i = 0; i < kEntries; ++i)
                AddLogEntry(0, kLogLow, text.c_str(), std::to_string(i));
        });
    for (std::thread& thread : threads)
        thread.join();

    // Holds the number expected next from each thread. Entries of different threads may follow
    // each other in any order.
    std::vector<int> next(kThreads, 0);
    const std::vector<std::string> lines = Entries();
    ASSERT_EQ(lines.size(), std::size_t(kThreads * kEntries));
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, kEntry)) << line;
        const std::string text = m[8];
        // The digit follows the seven characters of "thread ", which works for at most ten
        // threads.
        const int t = text[7] - '0';
        ASSERT_EQ(text, "thread " + std::to_string(t) + " " + std::string(300, char('a' + t)));
        EXPECT_EQ(m[9], std::to_string(next[t]++)); // each thread's entries in its own order
    }
}

TEST(LogStartTest, LevelChangeBeforeAnyFileIsChosenLogsNothing)
{
    test::TestEnvironment env;
    const std::filesystem::path other = env.DataFolder() / "Pellmark.log";
    // The file exists in advance, so an entry for the level change would be written and counted,
    // not dropped for lack of a file.
    test::WriteFileBytes(other, "");
    pid_t child = ::fork(); // a process of its own, where no file was chosen yet
    if (child == 0) {
        // The child inherits the parent's log state, so an earlier test in the same process may
        // already have chosen a file. Status 3 reports this and the parent skips the test. _exit
        // ends the child without running the exit handlers or flushing the buffers copied from the
        // parent.
        if (GetLogFileID() != 0)
            ::_exit(3);
        SetLogLevel(kLogHigh);            // identifier 0: no entry
        AddLogEntry(0, kLogLow, "x", ""); // the current identifier 0 names "C:\Pellmark.log"
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "a log file was chosen earlier in this process";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<std::string> lines = Lines(test::ReadFileBytes(other));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("<0> x  {}"));
}

TEST_F(LogTest, ModulesLoadedIntoTheProgramLogIntoTheSameFile)
{
    // RTLD_NOW resolves the module's functions at once, so a log function the program does not
    // export fails here with a message and not at the first call.
    void* module = ::dlopen(FW_LOG_CLIENT_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    using LogFromModule = void (*)(const char*);
    auto logFromModule = reinterpret_cast<LogFromModule>(::dlsym(module, "LogFromModule"));
    ASSERT_NE(logFromModule, nullptr) << ::dlerror();
    logFromModule("hello from a module");
    ::dlclose(module);
    // "High" and 1 are the level and file that SetUp chose in the program, which shows that the
    // module shares this state and has no copy of its own.
    EXPECT_TRUE(Entries().back().ends_with("<0> hello from a module  {level High, file 1}")) << Log();
}

} // namespace
} // namespace fw
