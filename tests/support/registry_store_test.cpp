/*
 * Exercises reading, writing, deleting and defaulting of settings against the registry file that
 * the fixture's environment names. Most tests write through the settings store and read back with
 * GetRegistryString, while StoreRaw goes beneath the store to plant values it would refuse itself.
 * The log is opened before each test body, because several tests search FRW.log for the message
 * that a refusal or failure must leave. GoogleTest builds a new fixture for each test, so each one
 * gets its own env.
 */
#include "param_names.h"
#include "platform/registry_functions.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "support/log.h"
#include "support/settings_store.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace fw {
namespace {

class RegistryStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // env is a member and so already built when SetUp runs; the log therefore opens in the
        // data folder where Log() looks for it.
        InitLogFile(kProgramLogFile);
        SetLogLevel(kLogLow);
    }
    // Reads the file anew at each call, so a test must call it after the action whose message it
    // expects.
    std::string Log() const { return test::ReadFileBytes(env.DataFolder() / "FRW.log"); }

    test::TestEnvironment env;
};

// Stores a value past the settings store's checks, as another program could.
void StoreRaw(const std::string& name, const std::string& data)
{
    platform::RegistryKey key;
    // A failed ASSERT here leaves only StoreRaw; the calling test records the failure but goes on.
    ASSERT_EQ(platform::RegCreateKey(kProductKey, key), 0);
    ASSERT_EQ(platform::RegSetValue(key, name, data), 0);
}

struct ReadCase
{
    const char* what;
    std::string stored; // "<absent>" stores nothing
    // Expected result of GetRegistryString; when false, the text read must also come back empty.
    bool set;
};

class RegistryReadTest : public RegistryStoreTest, public ::testing::WithParamInterface<ReadCase>
{};

// The value starts as "left over" to show that a read which finds nothing clears it, and doesn't
// just return false.
TEST_P(RegistryReadTest, NotSetMeansAbsentUnreadableOrEmpty)
{
    const ReadCase& c = GetParam();
    if (c.stored != "<absent>")
        StoreRaw("Value", c.stored);
    std::string value = "left over";
    EXPECT_EQ(GetRegistryString(kProductKey, "Value", value), c.set) << c.what;
    EXPECT_EQ(value, c.set ? c.stored : "") << c.what;
}

// The limit lies between 259 and 260 bytes: 259 reads back whole, while 260 gives false and an
// empty text, not a text cut short. A single blank counts as set.
INSTANTIATE_TEST_SUITE_P(Values, RegistryReadTest,
                         ::testing::Values(ReadCase{"absent", "<absent>", false},
                                           ReadCase{"empty", "", false}, ReadCase{"number", "80", true},
                                           ReadCase{"one blank", " ", true},
                                           ReadCase{"259 bytes", std::string(259, 'a'), true},
                                           ReadCase{"260 bytes", std::string(260, 'a'), false},
                                           ReadCase{"4000 bytes", std::string(4000, 'a'), false}),
                         test::ParamNames<ReadCase>([](const ReadCase& c) { return c.what; }));

// A setting that is not set reads as its default, which is stored unless the caller only looks.
TEST_F(RegistryStoreTest, ASettingNotSetReadsAsItsDefaultWhichIsStored)
{
    EXPECT_EQ(SettingOrDefault(kProductKey, "FRWServer", "config.example", false), "config.example");
    std::string value;
    // The look above passed false as its last argument, so the default must not have reached the
    // file.
    EXPECT_FALSE(GetRegistryString(kProductKey, "FRWServer", value));

    EXPECT_EQ(SettingOrDefault(kProductKey, "FRWServer", "config.example"), "config.example");
    ASSERT_TRUE(GetRegistryString(kProductKey, "FRWServer", value));
    EXPECT_EQ(value, "config.example");

    // A value that is set wins, and an empty one counts as not set. Any key serves.
    ASSERT_TRUE(SetRegistryString(kProductKey, "FRWServer", "mine.example"));
    EXPECT_EQ(SettingOrDefault(kProductKey, "FRWServer", "config.example"), "mine.example");
    ASSERT_TRUE(SetRegistryString(kProductKey, "FRWServer", ""));
    // The empty text cleared "mine.example", so the default applies again and this call stores it,
    // as the next read confirms.
    EXPECT_EQ(SettingOrDefault(kProductKey, "FRWServer", "config.example"), "config.example");
    ASSERT_TRUE(GetRegistryString(kProductKey, "FRWServer", value));
    EXPECT_EQ(value, "config.example");
    // The same name under another key is a separate value; what kProductKey holds doesn't count as
    // set here.
    EXPECT_EQ(SettingOrDefault(kSynthKey, "FRWServer", "synth.example"), "synth.example");
    ASSERT_TRUE(GetRegistryString(kSynthKey, "FRWServer", value));
    EXPECT_EQ(value, "synth.example");
}

TEST_F(RegistryStoreTest, MissingKeyReadsAsNotSetAndClearsTheValue)
{
    std::string value = "left over";
    EXPECT_FALSE(GetRegistryString("SOFTWARE\\Nobody", "FRWServer", value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(std::filesystem::exists(env.RegistryFile())); // reading creates nothing
}

TEST_F(RegistryStoreTest, WrittenTextsReadBackExactly)
{
    // The texts cover the longest length allowed, 259, and characters that a quoted, line-based
    // file could garble: a line feed, quotes, a backslash and a byte above 127. All go under one
    // name, so each write also replaces the one before.
    for (const std::string& text : {std::string("80"), std::string(259, 'z'),
                                    std::string("a b\n\"c\"\\d\xE9"), std::string("Version 3.01")}) {
        ASSERT_TRUE(SetRegistryString(kProductKey, "MIDI Device", text));
        std::string value;
        ASSERT_TRUE(GetRegistryString(kProductKey, "MIDI Device", value));
        EXPECT_EQ(value, text);
    }
    // An empty name is a valid value name and reads back like the others.
    ASSERT_TRUE(SetRegistryString(kProductKey, "", "unnamed"));
    std::string value;
    ASSERT_TRUE(GetRegistryString(kProductKey, "", value));
    EXPECT_EQ(value, "unnamed");
}

TEST_F(RegistryStoreTest, EmptyTextClearsAValue)
{
    ASSERT_TRUE(SetRegistryString(kProductKey, "Alert", "Hello"));
    // Clearing is a success, so the write returns true although the read that follows finds
    // nothing.
    ASSERT_TRUE(SetRegistryString(kProductKey, "Alert", ""));
    std::string value;
    EXPECT_FALSE(GetRegistryString(kProductKey, "Alert", value));
}

TEST_F(RegistryStoreTest, OverlongTextIsRefusedAndTheOldValueStays)
{
    ASSERT_TRUE(SetRegistryString(kProductKey, "URL", "http://old"));
    EXPECT_FALSE(SetRegistryString(kProductKey, "URL", std::string(260, 'x')));
    std::string value;
    ASSERT_TRUE(GetRegistryString(kProductKey, "URL", value));
    EXPECT_EQ(value, "http://old");
    EXPECT_NE(Log().find("<0> Registry attribute URL not set  {}\n"), std::string::npos) << Log();
}

// Many values in one change of the file: one rename puts them all in place, a later value of a
// name wins, and a text too long is refused alone (logged once), the value it would replace kept.
TEST_F(RegistryStoreTest, ManyValuesAreWrittenInOneChange)
{
    // Written before the watch is set, so the rename of this write isn't counted below.
    ASSERT_TRUE(SetRegistryString(kProductKey, "Kept", "old"));
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 0; i < 4096; ++i)
        values.emplace_back("Entry" + std::to_string(i), std::to_string(i));
    // Names match without regard to case: this entry replaces the "7" stored for Entry7 because it
    // comes later in the list.
    values.emplace_back("entry7", "later");
    values.emplace_back("Kept", std::string(260, 'x'));
    // The explicit lengths keep the embedded nulls in the strings; without them each literal would
    // already end at its null and the test would prove nothing.
    values.emplace_back(std::string("Cut\0off", 7), std::string("at\0nul", 6));

    // Every change of the settings file ends in a rename into its folder.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The folder is watched, since a rename puts a new file in place of the old one. The watch has
    // to be there before the write, as inotify reports only what happens afterwards.
    ASSERT_GE(::inotify_add_watch(watch, env.RegistryFile().parent_path().c_str(), IN_MOVED_TO), 0);
    std::vector<std::string> refused;
    // The result is 0 even though one text is refused; refusals are told only through the list and
    // the log.
    EXPECT_EQ(WriteRegistryStrings(kProductKey, values, &refused), 0);
    int renames = 0;
    // The buffer is read through inotify_event pointers and so needs that type's alignment.
    alignas(inotify_event) char events[4096];
    // The watch is non-blocking, so read returns -1 once the queue is empty and the loop ends.
    // Each event is a header followed by len bytes of name, hence the step of both together.
    for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;)
        for (char* at = events; at < events + got;
             at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
            renames += std::string(reinterpret_cast<inotify_event*>(at)->name) == "registry.ini";
    ::close(watch);
    EXPECT_EQ(renames, 1);

    EXPECT_EQ(refused, std::vector<std::string>{"Kept"});
    std::string value;
    ASSERT_TRUE(GetRegistryString(kProductKey, "Entry4095", value));
    EXPECT_EQ(value, "4095");
    ASSERT_TRUE(GetRegistryString(kProductKey, "Entry7", value));
    EXPECT_EQ(value, "later");
    ASSERT_TRUE(GetRegistryString(kProductKey, "Kept", value));
    EXPECT_EQ(value, "old");
    ASSERT_TRUE(GetRegistryString(kProductKey, "Cut", value));
    EXPECT_EQ(value, "at");
    EXPECT_NE(Log().find("<0> Registry attribute Kept not set  {}\n"), std::string::npos) << Log();
}

TEST_F(RegistryStoreTest, TextsEndAtTheirFirstNul)
{
    // Both name and text are cut: "FRWPort\0x" is found as FRWPort, and "80\0junk" reads as "80".
    ASSERT_TRUE(SetRegistryString(kProductKey, std::string("FRWPort\0x", 9), std::string("80\0junk", 7)));
    std::string value;
    ASSERT_TRUE(GetRegistryString(kProductKey, "FRWPort", value));
    EXPECT_EQ(value, "80");
}

struct DeleteCase
{
    const char* what;
    bool keyExists;
    bool valueExists;
    bool result;
};

class RegistryDeleteTest : public RegistryStoreTest, public ::testing::WithParamInterface<DeleteCase>
{};

TEST_P(RegistryDeleteTest, DeletesAndTellsWhatHappened)
{
    const DeleteCase& c = GetParam();
    if (c.keyExists) {
        // Creates the key without the value to be deleted, and serves later to show that the
        // deletion left its neighbour alone.
        ASSERT_TRUE(SetRegistryString(kProductKey, "Other", "1"));
    }
    if (c.valueExists) {
        ASSERT_TRUE(SetRegistryString(kProductKey, "UpdateSource", "/tmp/frwUpdate"));
    }
    EXPECT_EQ(DeleteRegistryValue(kProductKey, "UpdateSource"), c.result) << c.what;
    std::string value;
    EXPECT_FALSE(GetRegistryString(kProductKey, "UpdateSource", value));
    if (c.keyExists) {
        EXPECT_TRUE(GetRegistryString(kProductKey, "Other", value)); // the rest stays
    }
}

// A missing key counts as success, but an existing key without the value gives false.
INSTANTIATE_TEST_SUITE_P(Cases, RegistryDeleteTest,
                         ::testing::Values(DeleteCase{"no key", false, false, true},
                                           DeleteCase{"key without the value", true, false, false},
                                           DeleteCase{"value present", true, true, true}),
                         test::ParamNames<DeleteCase>([](const DeleteCase& c) { return c.what; }));

TEST_F(RegistryStoreTest, KeyThatCannotBeCreatedIsLogged)
{
    test::WriteFileBytes(env.Root() / "plain-file", "not a folder");
    // The path runs through a plain file as if it were a folder, which fails with ENOTDIR, the
    // status expected in the log.
    env.Set("FRETWISE_REGISTRY", (env.Root() / "plain-file" / "registry.ini").string());
    EXPECT_FALSE(SetRegistryString(kProductKey, "FRWPort", "80"));
    EXPECT_NE(Log().find("<0> Registry Key SOFTWARE\\Quillon\\Fretwise not created.\nStatus " +
                         std::to_string(ENOTDIR) + "  {}\n"),
              std::string::npos)
        << Log();

    // Leads away from the plain file again, so the next failure comes from the key name alone: its
    // doubled backslash leaves an empty part, reported as EINVAL.
    env.Set("FRETWISE_REGISTRY", env.RegistryFile().string());
    EXPECT_FALSE(SetRegistryString("SOFTWARE\\\\Bad", "FRWPort", "80"));
    EXPECT_NE(Log().find("<0> Registry Key SOFTWARE\\\\Bad not created.\nStatus " + std::to_string(EINVAL)),
              std::string::npos)
        << Log();
}

TEST_F(RegistryStoreTest, KeepingAnUnreadableFileIsLogged)
{
    const std::string original = "[SOFTWARE\\Quillon\\Fretwise]\n\"FRWPort\"=\"80\"\nnonsense\n";
    test::WriteFileBytes(env.RegistryFile(), original);
    std::string value;
    // The line "nonsense" doesn't spoil the entries before it, so FRWPort still reads.
    ASSERT_TRUE(GetRegistryString(kProductKey, "FRWPort", value));
    ASSERT_TRUE(SetRegistryString(kProductKey, "FRWServer", "host"));
    // The first write replaces the damaged file, so the copy must hold the original bytes, the
    // unreadable line included.
    EXPECT_EQ(test::ReadFileBytes(env.RegistryFile().string() + ".bad"), original);
    EXPECT_NE(Log().find("<0> Registry file " + env.RegistryFile().string() +
                         " could not be read in full; a copy is kept in " + env.RegistryFile().string() +
                         ".bad  {}\n"),
              std::string::npos)
        << Log();
    ASSERT_TRUE(GetRegistryString(kProductKey, "FRWPort", value));
    EXPECT_EQ(value, "80");
}

} // namespace
} // namespace fw
