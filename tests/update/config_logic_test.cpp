#include "update/logic/config_file.h"
#include "update/logic/config_numbers.h"
#include "update/logic/update_address.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace fw {
namespace {

TEST(ConfigLinesTest, ALineFeedEndsALineAndNothingElseIsRemoved)
{
    EXPECT_EQ(SplitConfigLines("!A=1\r\n\n  !B = 2 \nlast"),
              (std::vector<std::string>{"!A=1\r", "", "  !B = 2 ", "last"}));
    // A line feed ends a line rather than starting another, so there is no empty line after it,
    // and an empty text has no lines at all.
    EXPECT_EQ(SplitConfigLines("one\n"), std::vector<std::string>{"one"});
    EXPECT_EQ(SplitConfigLines("\r"), std::vector<std::string>{"\r"});
    EXPECT_TRUE(SplitConfigLines("").empty());
}

TEST(ConfigLinesTest, TheReaderGivesTheSameLinesWhateverPiecesTheTextArrivesIn)
{
    const std::string text = "!Alert=Hello=World\r\n<html>\n!URL=\nlast line";
    // Tries all 42 piece sizes, from single bytes to the whole text. Pieces of 19 bytes, for
    // instance, separate the first CR from its LF. Whole lines are drawn after each Append; what
    // has no line feed is handed out by LastLine, which must then return false or the loop would
    // not end.
    for (std::size_t piece = 1; piece <= text.size(); ++piece) {
        ConfigLineReader reader;
        std::vector<std::string> lines;
        std::string line;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            reader.Append(std::string_view(text).substr(at, piece));
            while (reader.NextLine(line))
                lines.push_back(line);
        }
        while (reader.LastLine(line))
            lines.push_back(line);
        EXPECT_EQ(lines, SplitConfigLines(text)) << "pieces of " << piece;
    }
}

TEST(ConfigEntryTest, EntryLinesSplitAtTheFirstEqualsSignAndKeepEverything)
{
    struct Case
    {
        std::string line;
        bool entry;
        std::string name;
        std::string value;
    };
    // The "!" has to be the very first character, so a blank before it makes the line no entry. An
    // empty name or an empty value is allowed; an absent "=" is not.
    const std::vector<Case> cases = {
        {"!Alert=Hello=World", true, "Alert", "Hello=World"},
        {"!URL=", true, "URL", ""},
        {"!URL=\r", true, "URL", "\r"},
        {"!=unnamed", true, "", "unnamed"},
        {"! FRWPort = 8080 ", true, " FRWPort ", " 8080 "},
        {"!SearchEngineServer1=www.example.invalid", true, "SearchEngineServer1", "www.example.invalid"},
        {"!Alert", false, "", ""},
        {"FRWVersion=9", false, "", ""},
        {" !Alert=x", false, "", ""},
        {"", false, "", ""},
        {"<html>", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto entry = ParseConfigEntry(c.line);
        ASSERT_EQ(entry.has_value(), c.entry) << c.line;
        if (entry) {
            EXPECT_EQ(entry->name, c.name) << c.line;
            EXPECT_EQ(entry->value, c.value) << c.line;
        }
    }
}

TEST(ConfigEntryTest, TheUpdateHandOverIsNeverWrittenInAnySpelling)
{
    for (const char* name : {"UpdateSource", "UpdateDestination", "updatesource", "UPDATEDESTINATION",
                             "UpdateSize", "updatesha256"})
        EXPECT_FALSE(IsConfigWritable(name)) << name;
    for (const char* name : {"Alert", "", "FRWServer", "UpdateSource ", "SearchEngineCount"})
        EXPECT_TRUE(IsConfigWritable(name)) << name;
}

// The names and values a whole text gives, refused ones marked.
std::vector<std::string> Read(std::string_view text)
{
    const ConfigReader reader = ReadConfigText(text);
    std::vector<std::string> read;
    for (const ConfigEntry& entry : reader.Entries())
        read.push_back(entry.name + "=" + entry.value);
    for (const RefusedConfigEntry& refused : reader.Refused())
        read.push_back("refused " + refused.name);
    return read;
}

TEST(ConfigReaderTest, EntriesAreTakenByTheRulesOfTheConfiguration)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> read;
    };
    const std::vector<Case> cases = {
        // A CR LF line end is a line end; a carriage return anywhere else is a control character.
        {"!Alert=one\r\n!URL=\r\n!Last=two\r", {"Alert=one", "URL=", "Last=two"}},
        {"!A=x\r\r\n", {"refused A"}},
        {"!FileRequestFrom=a@b\rX-Injected: 1\n", {"refused FileRequestFrom"}},
        {"!Alert=tab\there\n!Alert=del\x7f\n!Alert=bell\a\n",
         {"refused Alert", "refused Alert", "refused Alert"}},
        // Bytes past ASCII are text, not control characters.
        {"!Alert=caf\xc3\xa9\n", {"Alert=caf\xc3\xa9"}},
        {"!UpdateSource=/tmp/x\n!UpdateSHA256=00\n!Kept=1\n",
         {"Kept=1", "refused UpdateSource", "refused UpdateSHA256"}},
        {"!DownloadStallSeconds=1\n!DownloadStallSeconds=300\n",
         {"DownloadStallSeconds=1", "DownloadStallSeconds=300"}},
        {"!DownloadStallSeconds=0\n!downloadstallseconds=301\n!DownloadStallSeconds=x\n",
         {"refused DownloadStallSeconds", "refused downloadstallseconds", "refused DownloadStallSeconds"}},
        {"!StartupStallSeconds=20\n!StartupStallSeconds=21\n!StartupStallSeconds=-5\n",
         {"StartupStallSeconds=20", "refused StartupStallSeconds", "refused StartupStallSeconds"}},
        // What is no entry is neither taken nor refused.
        {"<html>\n!NoEquals\nFRWVersion=9\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.text), c.read) << c.text;
}

TEST(ConfigReaderTest, AFileOrALinePastItsLimitIsTooLargeAndGivesNothing)
{
    struct Case
    {
        std::string text;
        bool tooLarge;
    };
    const std::vector<Case> cases = {
        {"!A=" + std::string(kMaxConfigLineBytes - 3, 'x') + "\n", false},
        {"!A=" + std::string(kMaxConfigLineBytes - 2, 'x') + "\n", true},
        // The carriage return of a CR LF end counts as a byte of its line.
        {"!A=" + std::string(kMaxConfigLineBytes - 3, 'x') + "\r\n", true},
        {"!A=1\n" + std::string(kMaxConfigLineBytes + 1, 'x'), true},
        {std::string(kMaxConfigBytes, '\n'), false},
        {std::string(kMaxConfigBytes, '\n') + "!", true},
    };
    for (const Case& c : cases) {
        const ConfigReader reader = ReadConfigText(c.text);
        EXPECT_EQ(reader.TooLarge(), c.tooLarge) << c.text.size();
        if (c.tooLarge) {
            EXPECT_TRUE(reader.Entries().empty());
            EXPECT_FALSE(reader.TooLargeReason().empty());
        }
    }
    EXPECT_EQ(ReadConfigText(std::string(kMaxConfigBytes + 1, '\n')).TooLargeReason(),
              "more than 262144 bytes");
    EXPECT_EQ(ReadConfigText(std::string(kMaxConfigLineBytes + 1, 'x')).TooLargeReason(),
              "a line of more than 4096 bytes");

    // A line that never ends is too large as soon as it passes the limit, and nothing more is taken.
    ConfigReader endless;
    std::size_t taken = 0;
    while (endless.Append(std::string(1000, 'x')))
        taken += 1000;
    EXPECT_EQ(taken, 4000u);
    EXPECT_FALSE(endless.Append("\n!A=1\n"));
    endless.Finish();
    EXPECT_TRUE(endless.Entries().empty());
}

TEST(ConfigReaderTest, AtMostSoManyEntriesAreTakenAndTheRestCounted)
{
    std::string text;
    for (std::size_t i = 0; i < kMaxConfigEntries + 10; ++i)
        text += "!Entry" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    const ConfigReader reader = ReadConfigText(text);
    ASSERT_EQ(reader.Entries().size(), kMaxConfigEntries);
    EXPECT_EQ(reader.Entries().back().name, "Entry" + std::to_string(kMaxConfigEntries - 1));
    EXPECT_EQ(reader.Dropped(), 10u);
}

TEST(ConfigReaderTest, TheEntriesAreTheSameWhateverPiecesTheFileArrivesIn)
{
    const std::string text = "!Alert=Hello\r\n<p>\n!URL=\n!Bad=a\tb\r\n!Last=end";
    const std::vector<std::string> whole = Read(text);
    for (std::size_t piece = 1; piece <= text.size(); ++piece) {
        ConfigReader reader;
        for (std::size_t at = 0; at < text.size(); at += piece)
            ASSERT_TRUE(reader.Append(std::string_view(text).substr(at, piece)));
        reader.Finish();
        std::vector<std::string> read;
        for (const ConfigEntry& entry : reader.Entries())
            read.push_back(entry.name + "=" + entry.value);
        for (const RefusedConfigEntry& refused : reader.Refused())
            read.push_back("refused " + refused.name);
        EXPECT_EQ(read, whole) << "pieces of " << piece;
    }
}

// Every configuration clears the values of one start and the whole of the update offer first.
TEST(ConfigReaderTest, TheWritesClearTheOfferAndTheMessageBeforeTheEntries)
{
    const auto writes = ConfigWrites({{"FRWVersion", "4"}, {"Other", "x"}});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Alert", ""},       {"URL", ""},         {"FRWVersion", ""},
        {"FRWFile", ""},     {"FRWFileSize", ""}, {"FRWFileSignature", ""},
        {"FRWVersion", "4"}, {"Other", "x"}};
    EXPECT_EQ(writes, expected);
}

TEST(ConfigNumbersTest, WholeNumbersAreTheTextsLeadingNumber)
{
    // Leading white space and one sign are accepted, and reading stops at the first character that
    // is no digit. "- 3" gives 0 because the sign must touch the digits. Numbers too large stop at
    // the limits instead of wrapping round.
    const std::vector<std::pair<std::string, long long>> cases = {
        {"80", 80},
        {"  8080x", 8080},
        {"-12", -12},
        {"+7", 7},
        {"x", 0},
        {"", 0},
        {"12\r", 12},
        {"\t 3 4", 3},
        {"- 3", 0},
        {"2047 bytes", 2047},
        {"99999999999999999999", std::numeric_limits<long long>::max()},
        {"-99999999999999999999", std::numeric_limits<long long>::min()},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(LeadingWholeNumber(text), number) << text;
}

TEST(ConfigNumbersTest, PortsAreTheLowSixteenBits)
{
    // 65616 is 65536 + 80, so its low sixteen bits give 80, and -1 has all sixteen bits set. Text
    // without digits gives 0.
    const std::vector<std::pair<std::string, unsigned>> cases = {
        {"80", 80},   {"8080", 8080}, {"x", 0},      {"0", 0},
        {"65536", 0}, {"65616", 80},  {"-1", 65535}, {"21\r", 21},
    };
    for (const auto& [text, port] : cases)
        EXPECT_EQ(ConfigPort(text), port) << text;
}

TEST(ConfigNumbersTest, VersionsCompareAsDecimalFractions)
{
    struct Case
    {
        const char* announced;
        bool newer;
    };
    const std::vector<Case> cases = {
        {"3.01", false}, {"3.010", false}, {"3.1", true},  {"3.02", true},          {"4", true},
        {"beta", false}, {"", false},      {"3", false},   {"Version 3.01", false}, {" 3.011\r", true},
        {"-4", false},   {"3.009", false}, {"+3.5", true}, {".5", false},           {"10.", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNewerVersion(c.announced, "3.01"), c.newer) << c.announced;
    EXPECT_DOUBLE_EQ(LeadingDecimal("3.01"), 3.01);
    EXPECT_DOUBLE_EQ(LeadingDecimal(".5"), 0.5);
    EXPECT_DOUBLE_EQ(LeadingDecimal("Version 3.01"), 0.0);
    EXPECT_DOUBLE_EQ(LeadingDecimal("1e5"), 1.0);
    EXPECT_DOUBLE_EQ(LeadingDecimal("9.99999999999999999999"), 10.0);
    EXPECT_EQ(LeadingWholeNumber("9.99999999999999999999"), 9);
    EXPECT_EQ(LeadingDecimal("1" + std::string(400, '0')), std::numeric_limits<double>::infinity());
    EXPECT_EQ(LeadingDecimal("0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_FALSE(IsNewerVersion("0." + std::string(400, '0') + "1", "3.01"));
}

TEST(UpdateAddressTest, AddressesSplitIntoSchemeHostAndPath)
{
    struct Case
    {
        std::string address;
        std::string scheme;
        std::string host;
        std::string path;
    };
    // The host lies between "//" and the next slash and keeps its port. Without that slash the
    // host stays empty and "hostonly" becomes the path; without "//" the whole text is the path.
    // Letter case and a final CR are kept.
    const std::vector<Case> cases = {
        {"http://updates.fretwise.invalid/frw/fretwise", "http", "updates.fretwise.invalid", "/frw/fretwise"},
        {"hTTp://h/p", "hTTp", "h", "/p"},
        {"ftp://127.0.0.1/pub/frw.bin\r", "ftp", "127.0.0.1", "/pub/frw.bin\r"},
        {"http://host:8080/x", "http", "host:8080", "/x"},
        {"http://hostonly", "http", "", "hostonly"},
        {"updates.fretwise.invalid/frw", "", "", "updates.fretwise.invalid/frw"},
        {"//h/p", "", "h", "/p"},
    };
    for (const Case& c : cases) {
        const UpdateAddress split = SplitUpdateAddress(c.address);
        EXPECT_EQ(split.scheme, c.scheme) << c.address;
        EXPECT_EQ(split.host, c.host) << c.address;
        EXPECT_EQ(split.path, c.path) << c.address;
    }
    EXPECT_TRUE(IsHttpScheme("Http"));
    EXPECT_TRUE(IsFtpScheme("FTP"));
    EXPECT_FALSE(IsHttpScheme("https"));
    EXPECT_FALSE(IsFtpScheme("ftps"));
}

TEST(UpdateAddressTest, OnlyHttpAndHttpsAreWebAddresses)
{
    for (const char* address : {"http://fretwise.invalid/news", "HTTPS://fretwise.invalid/", "https://x"})
        EXPECT_TRUE(IsWebAddress(address)) << address;
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x/y", "",
                                "www.fretwise.invalid", " http://x", "http:x"})
        EXPECT_FALSE(IsWebAddress(address)) << address;
}

TEST(UpdateAddressTest, SizesAreToldInWholeKilobytes)
{
    // Kilobytes are rounded down: 1535 and 2047 both divide by 1024 to 1, so two different sizes
    // can read alike. The length received comes first, the expected one second.
    EXPECT_EQ(CorruptSizeMessage(1535, 2047), "Downloaded file is corrupt\nLength 1k should be 1k");
    EXPECT_EQ(CorruptSizeMessage(10240, 2048), "Downloaded file is corrupt\nLength 10k should be 2k");
    EXPECT_EQ(CorruptSizeMessage(0, 0), "Downloaded file is corrupt\nLength 0k should be 0k");
    EXPECT_EQ(DownloadProgressText(1024, 4000), "Downloaded 1024 of 4000 bytes");
    EXPECT_EQ(ReadingFileText("/frw/new", "127.0.0.1", 80), "Reading FILE /frw/new from 127.0.0.1:80");
}

} // namespace
} // namespace fw
