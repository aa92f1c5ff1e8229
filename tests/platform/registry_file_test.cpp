#include "param_names.h"
#include "platform/registry_file.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"

#include <gtest/gtest.h>

namespace fw::platform {
namespace {

constexpr const char* kKey = "SOFTWARE\\Quillon\\Fretwise";

TEST(RegistryTextTest, WritesOneSectionPerKeyAndQuotedValues)
{
    RegistryDocument doc;
    SetValue(doc, kKey, "FRWPort", "80");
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
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    const std::vector<std::string> texts = {
        "",       "MIDI Device", "@",         "a=b",   "\"quoted\"", "back\\slash", "[x]",      "; semi",
        "# hash", " padded ",    "new\nline", "cr\rx", "tab\tx",     "\xC3\xA9",    "\x80\xFF", all};
    RegistryDocument doc;
    for (std::size_t i = 0; i < texts.size(); ++i)
        SetValue(doc, kKey, texts[i], texts[texts.size() - 1 - i]);
    const RegistryDocument read = ParseRegistryText(FormatRegistryText(doc));
    EXPECT_EQ(read.unreadableLines, 0u);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string* value = FindValue(read, kKey, texts[i]);
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, texts[texts.size() - 1 - i]) << i;
    }
    EXPECT_EQ(ValueNames(read, kKey), texts);
}

struct ParseCase
{
    const char* text;
    std::size_t unreadable;
    const char* name; // a value expected to be readable, or null
    const char* data;
};

class RegistryParseTest : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(RegistryParseTest, ReadsWhatCanBeRead)
{
    const ParseCase& c = GetParam();
    const RegistryDocument doc = ParseRegistryText(c.text);
    EXPECT_EQ(doc.unreadableLines, c.unreadable) << c.text;
    if (c.name) {
        const std::string* value = FindValue(doc, kKey, c.name);
        ASSERT_NE(value, nullptr) << c.text;
        EXPECT_EQ(*value, c.data);
    }
}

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
        ParseCase{"[SOFTWARE\\\\Quillon]\n[SOFTWARE\\Quillon\\Fretwise\n", 2, nullptr, nullptr}),
    test::NumberedParamNames<ParseCase>([](const ParseCase& c) {
        std::string_view text = c.text;
        constexpr std::string_view kSection = "[SOFTWARE\\Quillon\\Fretwise]";
        if (text.starts_with(kSection))
            text.remove_prefix(kSection.size());
        return text;
    }));

TEST(RegistryTextTest, NulInsideQuotesIsUnreadable)
{
    const char raw[] = "[K]\n\"A\"=\"a\0b\"\n\"B\"=\"2\"\n";
    const std::string text(raw, sizeof raw - 1);
    const RegistryDocument doc = ParseRegistryText(text);
    EXPECT_EQ(doc.unreadableLines, 1u);
    EXPECT_EQ(FindValue(doc, "K", "A"), nullptr);
    ASSERT_NE(FindValue(doc, "K", "B"), nullptr);
}

TEST(RegistryTextTest, KeysAndNamesIgnoreAsciiCaseAndKeepTheirFirstSpelling)
{
    RegistryDocument doc = ParseRegistryText("[Software\\Quillon\\Fretwise]\n\"FRWServer\"=\"a\"\n");
    ASSERT_NE(FindValue(doc, "SOFTWARE\\QUILLON\\fretwise", "frwserver"), nullptr);
    EXPECT_TRUE(SetValue(doc, kKey, "FRWSERVER", "b"));
    EXPECT_EQ(FormatRegistryText(doc), "[Software\\Quillon\\Fretwise]\n\"FRWServer\"=\"b\"\n");
}

TEST(RegistryTextTest, ParentKeysExistThroughTheirChildren)
{
    RegistryDocument doc;
    EXPECT_TRUE(AddKey(doc, "A\\B\\C"));
    EXPECT_FALSE(AddKey(doc, "A\\B"));
    EXPECT_TRUE(KeyExists(doc, "A"));
    EXPECT_TRUE(KeyExists(doc, "a\\b"));
    EXPECT_FALSE(KeyExists(doc, "A\\BC"));
    EXPECT_FALSE(KeyExists(doc, "A\\B\\C\\D"));
}

TEST(RegistryTextTest, NewValuesJoinTheirKeysFirstSectionAndCommentsStay)
{
    RegistryDocument doc =
        ParseRegistryText("; kept\n[K]\n\"A\"=\"1\"\n; about B\n\n[L]\n\"X\"=\"9\"\n[K]\n");
    EXPECT_TRUE(SetValue(doc, "K", "B", "2"));
    EXPECT_TRUE(DeleteValue(doc, "L", "X"));
    EXPECT_FALSE(DeleteValue(doc, "L", "X"));
    EXPECT_EQ(FormatRegistryText(doc), "; kept\n[K]\n\"A\"=\"1\"\n\"B\"=\"2\"\n; about B\n\n[L]\n[K]\n");
}

TEST(RegistryTextTest, KeyPathsMustBeNamesJoinedBySingleBackslashes)
{
    EXPECT_TRUE(IsValidKeyPath("SOFTWARE\\Quillon\\Fretwise"));
    EXPECT_TRUE(IsValidKeyPath("With Space\\[x]"));
    for (const char* bad : {"", "\\A", "A\\", "A\\\\B", "A\nB", "A\tB"})
        EXPECT_FALSE(IsValidKeyPath(bad)) << bad;
}

TEST(RegistryFilePathTest, FollowsEnvironment)
{
    test::TestEnvironment env;
    EXPECT_EQ(RegistryFilePath(), env.RegistryFile());
    env.Set("FRETWISE_REGISTRY", "");
    EXPECT_EQ(RegistryFilePath(), env.Root() / "config" / "fretwise" / "registry.ini");
    env.Set("FRETWISE_REGISTRY", std::nullopt);
    EXPECT_EQ(RegistryFilePath(), env.Root() / "config" / "fretwise" / "registry.ini");
    env.Set("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(RegistryFilePath(), env.Root() / "home" / ".config" / "fretwise" / "registry.ini");
    env.Set("XDG_CONFIG_HOME", "relative");
    EXPECT_EQ(RegistryFilePath(), env.Root() / "home" / ".config" / "fretwise" / "registry.ini");
}

class RegistryFileTest : public ::testing::Test
{
protected:
    static int Set(const std::filesystem::path& file, const std::string& name, const std::string& data)
    {
        return UpdateRegistryFile(file, [&](RegistryDocument& doc, bool& changed) {
            changed = SetValue(doc, kKey, name, data);
            return 0;
        });
    }

    static inline std::vector<std::pair<std::string, std::string>> s_kept;
    static void Remember(const std::string& file, const std::string& copy)
    {
        s_kept.emplace_back(file, copy);
    }

    void SetUp() override
    {
        s_kept.clear();
        SetUnreadableFileHandler(&Remember);
    }
    void TearDown() override { SetUnreadableFileHandler(nullptr); }

    test::TestEnvironment env;
};

TEST_F(RegistryFileTest, FirstWriteKeepsAnUnreadableFileBesideIt)
{
    const std::string original =
        "; mine\n[SOFTWARE\\Quillon\\Fretwise]\n\"A\"=\"1\"\n\x01garbage\n\"B\"=\"tru";
    test::WriteFileBytes(env.RegistryFile(), original);

    RegistryDocument doc;
    ASSERT_EQ(ReadRegistryFile(env.RegistryFile(), doc), 0);
    EXPECT_EQ(doc.unreadableLines, 2u);
    ASSERT_NE(FindValue(doc, kKey, "A"), nullptr);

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
    EXPECT_EQ(Set(env.RegistryFile(), "A", "1"), EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(env.RegistryFile()));
}

TEST_F(RegistryFileTest, ARefusedChangeWritesNothing)
{
    ASSERT_EQ(Set(env.RegistryFile(), "A", "1"), 0);
    const std::string before = test::ReadFileBytes(env.RegistryFile());
    EXPECT_EQ(UpdateRegistryFile(env.RegistryFile(),
                                 [](RegistryDocument& doc, bool& changed) {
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
    std::filesystem::permissions(env.RegistryFile(), std::filesystem::perms(0640));
    ASSERT_EQ(Set(env.RegistryFile(), "A", "2"), 0);
    EXPECT_EQ(std::filesystem::status(env.RegistryFile()).permissions(), std::filesystem::perms(0640));
}

} // namespace
} // namespace fw::platform
