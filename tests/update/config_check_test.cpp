/*
 * Runs the configuration step of the program's start against a small server on this machine and
 * checks what it leaves behind. A test sets the stored settings and names a server, RunSplash runs
 * the step, and then the settings, the log, the messages in `asked` and the pages in `opened` are
 * compared. `answers` holds the replies to questions and must be filled before the run. Settings
 * and messages last from one run to the next within a test, so loops clear or set again what they
 * check. RunSplash gives 2 where a failure ends the step and 1 elsewhere.
 */
#include "update/config_check.h"
#include "update/self_update.h"
#include "update_fixture.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <gmock/gmock.h>
#include <sys/mount.h>
#include <thread>

namespace fw::test {
namespace {

using Connection = LoopbackHttpServer::Connection;
using testing::HasSubstr;
using testing::Not;

LoopbackHttpServer::Script Serve(std::string body, std::string status = "200 OK")
{
    // Body and status are copied into the script, as the server calls it long after this function
    // has returned. The request is ignored, so every path gets the same answer.
    return [body, status](Connection& c, const std::string&) {
        c.Send(LoopbackHttpServer::Response(body, status));
    };
}

class ConfigCheckTest : public UpdateTest
{};

// Without a server of its own the step has nothing to fetch: it says nothing and ends at once.
TEST_F(ConfigCheckTest, WithoutAServerNothingIsFetchedAndNothingIsShown)
{
    // A message left from an earlier start must not show again when nothing was fetched.
    SetRegistryString(kProductKey, "Alert", "from an earlier start");
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_THAT(Log(), HasSubstr(CConfigCheck::kNoServerLog));
    // The defaults are written back, so the user sees what there is to set.
    EXPECT_EQ(Setting("FRWPort"), "80");
    EXPECT_EQ(Setting("FRWConfigFile"), "/frw/config.txt");
    EXPECT_EQ(Setting("FRWIntroFile"), "slide.mid");
}

TEST_F(ConfigCheckTest, EveryEntryIsStoredAsItStandsAndItsMessageAndPageShown)
{
    // Only lines with a leading "!" and an "=" are entries, and the first "=" divides them, so the
    // message keeps its second one. "FRWVersion=9" lacks the mark, which is why no update is
    // offered below. Blanks belong to names and values, and an empty name is a name.
    LoopbackHttpServer server(Serve("<html>the maker's page</html>\n"
                                    "!Alert=Hello=World\n"
                                    "!URL=https://fretwise.invalid/news\n"
                                    "FRWVersion=9\n"
                                    "!Alert without equals\n"
                                    "! Spaced = kept \n"
                                    "!=the unnamed value\n"
                                    "!SearchEngineCount=1\n"
                                    "!SearchEngineServer1=search.fretwise.invalid\n"
                                    "!SearchEngineQueryFormat1=/find?q=%s\n"
                                    "!FRWConfigFile=/frw/next.txt\n"
                                    "!UpdateSource=/tmp/evil\n"
                                    "!updatedestination=/usr/bin/evil\n"
                                    "!UpdateSize=4\n"
                                    "!UpdateSHA256=00\n"
                                    "!Synth Audio File=/home/user/.profile\n"
                                    "!Later=first\n"
                                    "!Later=second"));
    UseServer(server);
    // Set beforehand, so that a value from the file would be seen to replace it.
    SetRegistryString(kSynthKey, "Synth Audio File", "/tmp/mine.wav");
    EXPECT_EQ(RunSplash(), 1);

    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_THAT(server.Requests()[0], testing::StartsWith("GET /frw/config.txt HTTP/1.1\r\n"));
    EXPECT_THAT(server.Requests()[0], HasSubstr("User-Agent: Getting Config File\r\n"));
    EXPECT_EQ(Setting("Alert"), "Hello=World");
    EXPECT_EQ(Setting(" Spaced "), " kept ");
    EXPECT_EQ(Setting(""), "the unnamed value");
    EXPECT_EQ(Setting("SearchEngineCount"), "1");
    EXPECT_EQ(Setting("SearchEngineServer1"), "search.fretwise.invalid");
    EXPECT_EQ(Setting("SearchEngineQueryFormat1"), "/find?q=%s");
    EXPECT_EQ(Setting("FRWConfigFile"), "/frw/next.txt");
    // The later of two entries with one name wins, and the last line counts although no line feed
    // ends it, since the body arrived whole.
    EXPECT_EQ(Setting("Later"), "second");
    // The hand-over and the synthesizer's files are out of the configuration's reach.
    EXPECT_EQ(Setting("UpdateSource"), "");
    // The file spells this name in small letters, so it must be refused whatever its case.
    EXPECT_EQ(Setting("UpdateDestination"), "");
    EXPECT_EQ(Setting("UpdateSize"), "");
    EXPECT_EQ(Setting("UpdateSHA256"), "");
    EXPECT_EQ(Setting("Synth Audio File", kSynthKey), "/tmp/mine.wav");
    EXPECT_EQ(asked, std::vector<std::string>{"Hello=World"});
    EXPECT_EQ(opened, std::vector<std::string>{"https://fretwise.invalid/news"});
}

// A CR LF file reads as an LF file: a carriage return left at the end of "FRWServer" would keep
// every later start from the server, and so from any configuration that could mend it.
TEST_F(ConfigCheckTest, ACarriageReturnLineEndLeavesNoCarriageReturnInAnyValue)
{
    LoopbackHttpServer server(
        Serve("!Alert=Line one\r\n!FRWPort=8080\r\n!URL=\r\n!FRWVersion=4\r\n"
              "!FRWFile=http://127.0.0.1/new\r\n!FRWServer=config.fretwise.invalid\r\n"));
    UseServer(server);
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(Setting("Alert"), "Line one");
    EXPECT_EQ(Setting("FRWPort"), "8080");
    // An entry with nothing after "=" stores an empty value. With the carriage return left on, it
    // would be a page address of one character.
    EXPECT_EQ(Setting("URL"), "");
    EXPECT_EQ(Setting("FRWFile"), "http://127.0.0.1/new");
    EXPECT_EQ(Setting("FRWServer"), "config.fretwise.invalid");
    // The message, no page, and the offer of version 4 (declined).
    EXPECT_EQ(asked, (std::vector<std::string>{"Line one", CConfigCheck::kUpgradeQuestion}));
    EXPECT_TRUE(opened.empty());
}

// A value with a control character is refused, so that no value can end a header line of a
// request and begin another; the stall time-outs are taken only within their ranges.
TEST_F(ConfigCheckTest, ValuesWithControlCharactersAndNumbersOutOfRangeAreRefused)
{
    SetRegistryString(kProductKey, "FileRequestFrom", "songs@fretwise.invalid");
    SetRegistryString(kProductKey, "DownloadStallSeconds", "30");
    // Only a carriage return right before the line feed belongs to the line end. This one stands
    // inside the value and would put "X-Injected" on a header line of its own, so the whole entry
    // is dropped.
    LoopbackHttpServer server(Serve("!FileRequestFrom=evil@fretwise.invalid\rX-Injected: 1\n"
                                    "!Alert=tab\there\n"
                                    "!DownloadStallSeconds=0\n"
                                    "!DownloadStallSeconds=301\n"
                                    "!StartupStallSeconds=21\n"
                                    "!Taken=yes\n"));
    UseServer(server);
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(Setting("FileRequestFrom"), "songs@fretwise.invalid");
    EXPECT_EQ(Setting("Alert"), "");
    // 0 and 301 are both refused, so the value set before the run stays.
    EXPECT_EQ(Setting("DownloadStallSeconds"), "30");
    EXPECT_EQ(Setting("StartupStallSeconds"), "1");
    EXPECT_EQ(Setting("Taken"), "yes");
    EXPECT_TRUE(asked.empty());
    // Refused entries are listed in the order of the file, and a name refused twice is listed
    // twice.
    EXPECT_THAT(Log(), HasSubstr(std::string(CConfigCheck::kRefusedLog) +
                                 "  {FileRequestFrom (holds a control character), Alert (holds a control "
                                 "character), DownloadStallSeconds (out of range), DownloadStallSeconds (out "
                                 "of range), StartupStallSeconds (out of range)}"));

    // The ends of the ranges belong to them: 300 and 20 are taken, while 301 and 21 were refused
    // above.
    LoopbackHttpServer inRange(Serve("!DownloadStallSeconds=300\n!StartupStallSeconds=20\n"));
    UseServer(inRange);
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(Setting("DownloadStallSeconds"), "300");
    EXPECT_EQ(Setting("StartupStallSeconds"), "20");
}

// Sends `bytes` again and again until the client goes (at most ten seconds).
void SendUntilTheClientGoes(Connection& c, const std::string& bytes)
{
    // The time limit keeps a client that never leaves from hanging the test. It is longer than the
    // eight seconds allowed for a run, so such a client still fails.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && c.Send(bytes)) {
    }
}

// A configuration past a limit of size, line length or time writes nothing (the settings stay as
// the last whole configuration left them), and the step leaves the answer as soon as it passes.
TEST_F(ConfigCheckTest, AConfigurationPastALimitWritesNothing)
{
    // Two seconds keep the slow case short, and the reason expected for it names this number.
    CConfigCheck::SetDeadlineForTests(2);
    SetRegistryString(kProductKey, "Alert", "kept");
    SetRegistryString(kProductKey, "FRWFileSignature", "from the last whole configuration");
    // A good entry comes first in every answer. If it is found in the settings afterwards, entries
    // were written before the configuration was known to be whole.
    std::string manyLines = "!Marker=1\n";
    // Each filler line takes 109 bytes, so after 2405 of them the file has 262155 bytes, 11 over
    // the limit, while no line comes near its own limit.
    while (manyLines.size() <= kMaxConfigBytes)
        manyLines += "!Filler=" + std::string(100, 'x') + "\n";
    struct Case
    {
        const char* name;
        LoopbackHttpServer::Script script;
        std::string reason;
    };
    // Each answer passes one limit first, and `reason` names it. The long line has 6 + 4096
    // characters in a file far below the size limit.
    const std::vector<Case> cases = {
        {"a file of more than 256 KB", Serve(manyLines), "more than 262144 bytes"},
        {"a line of more than 4 KB",
         Serve("!Marker=1\n!Long=" + std::string(kMaxConfigLineBytes, 'x') + "\n"),
         "a line of more than 4096 bytes"},
        {"an endless chunked answer",
         [](Connection& c, const std::string&) {
             // No last chunk is ever sent, so only the limit on the size can end this answer. Each
             // chunk announces hexadecimal a, the 10 bytes of "!Marker=1\n", and all its lines are
             // short.
             c.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
             SendUntilTheClientGoes(c, "a\r\n!Marker=1\n\r\n");
         },
         "more than 262144 bytes"},
        {"10 GB without a line feed",
         [](Connection& c, const std::string&) {
             // The announced length does not fit into 32 bits. Without a line feed everything is
             // one line, so the line limit ends the answer long before the size limit.
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\n\r\n!Marker=1");
             SendUntilTheClientGoes(c, std::string(65536, 'x'));
         },
         "a line of more than 4096 bytes"},
        {"a byte at a time",
         [](Connection& c, const std::string&) {
             // Only 910 of the announced 1000 bytes would ever come, and at ten a second they
             // would take 91 seconds. Bytes keep arriving, so a time-out for silence would not
             // help: the limit must be on the whole answer.
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
             for (char byte : "!Marker=1\n" + std::string(900, 'x')) {
                 // The client has gone, so the script ends at once and does not hold up the
                 // server.
                 if (!c.Send(std::string(1, byte)))
                     return;
                 std::this_thread::sleep_for(std::chrono::milliseconds(100));
             }
         },
         "not whole after 2 seconds"},
    };
    for (const Case& c : cases) {
        asked.clear();
        LoopbackHttpServer server(c.script);
        UseServer(server);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunSplash(), 2) << c.name;
        // Well above the deadline of two seconds, but below the ten for which the server would go
        // on sending.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << c.name;
        EXPECT_TRUE(asked.empty()) << c.name;
        EXPECT_EQ(Setting("Marker"), "") << c.name;
        EXPECT_EQ(Setting("Alert"), "kept") << c.name;
        // Neither the message nor the signature is cleared: a configuration that was refused
        // leaves the last good one complete.
        EXPECT_EQ(Setting("FRWFileSignature"), "from the last whole configuration") << c.name;
        EXPECT_THAT(Log(),
                    HasSubstr(std::string("<0> ") + CConfigCheck::kTooLargeLog + "  {" + c.reason + "}"))
            << c.name;
    }
}

// Thousands of entries are one change of the settings: the first 4096 are taken, the rest counted.
TEST_F(ConfigCheckTest, OfThousandsOfEntriesTheFirst4096AreWritten)
{
    // All 8000 lines come to about 126 KB, below the size limit, so only the limit on the number
    // of entries is at work.
    std::string body;
    for (int i = 0; i < 8000; ++i)
        body += "!Entry" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    LoopbackHttpServer server(Serve(body));
    UseServer(server);
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(Setting("Entry0"), "0");
    EXPECT_EQ(Setting("Entry4095"), "4095");
    EXPECT_EQ(Setting("Entry4096"), "");
    // 8000 entries less the 4096 that were taken leave 3904.
    EXPECT_THAT(Log(), HasSubstr(std::string(CConfigCheck::kDroppedLog) + "  {3904}"));
}

TEST_F(ConfigCheckTest, OnlyWebAddressesAreOpened)
{
    for (const std::string url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://fretwise.invalid/x"}) {
        LoopbackHttpServer server(Serve("!URL=" + url + "\n"));
        UseServer(server);
        EXPECT_EQ(RunSplash(), 1);
        // The address is stored as it came; the check is made when a page is to be opened, not
        // when the value is written.
        EXPECT_EQ(Setting("URL"), url);
    }
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(asked.empty());
}

// The message and the page show only on starts whose file still carries them.
TEST_F(ConfigCheckTest, AnErrorPageStoresNothingAndClearsTheMessageAndThePage)
{
    // Settings as an earlier configuration left them, with a file to download, so only the version
    // keeps an update from being offered.
    SetRegistryString(kProductKey, "Alert", "old news");
    SetRegistryString(kProductKey, "URL", "http://fretwise.invalid/old");
    SetRegistryString(kProductKey, "FRWVersion", "Version 3.01");
    SetRegistryString(kProductKey, "FRWFile", "http://127.0.0.1/new");
    LoopbackHttpServer server(Serve("<html><body>404 Not Found</body></html>\n", "404 Not Found"));
    UseServer(server);
    // The error status does not end the step: the page is read as a configuration without entries,
    // and so the old message and page are cleared.
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(Setting("Alert"), "");
    EXPECT_EQ(Setting("URL"), "");
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(ConfigCheckTest, OnlyANewerVersionWithAFileIsOffered)
{
    struct Case
    {
        const char* version;
        const char* file;
        bool offered;
    };
    // Versions compare as decimal numbers against 3.01: 3.010 is equal to it and 3.1 is larger.
    // Compared part by part, 3.010 would be newer and 3.1 would not. A version that is no number,
    // or one without a file, is never offered.
    const std::vector<Case> cases = {
        {"3.01", "http://127.0.0.1/new", false},
        {"3.010", "http://127.0.0.1/new", false},
        {"3.1", "http://127.0.0.1/new", true},
        {"3.02", "http://127.0.0.1/new", true},
        {"4", "http://127.0.0.1/new", true},
        {"beta", "http://127.0.0.1/new", false},
        {"4", "", false},
    };
    for (const Case& c : cases) {
        asked.clear();
        // The setting outlasts a run, so without this the last case would still find the file of
        // the case before it.
        SetRegistryString(kProductKey, "FRWFile", "");
        std::string body = "!FRWVersion=" + std::string(c.version) + "\n";
        if (*c.file != '\0')
            body += "!FRWFile=" + std::string(c.file) + "\n";
        LoopbackHttpServer server(Serve(body));
        UseServer(server);
        answers = {platform::IDNO};
        EXPECT_EQ(RunSplash(), 1) << c.version;
        // The exact question is compared here, and the count below makes sure that a case without
        // an offer shows no other message either.
        EXPECT_EQ(asked.size() == 1 && asked[0] == CConfigCheck::kUpgradeQuestion, c.offered) << c.version;
        EXPECT_EQ(asked.size(), c.offered ? 1u : 0u) << c.version;
    }
}

TEST_F(ConfigCheckTest, AnOfferWithoutASizeStopsTheUpdate)
{
    // Everything an offer needs except the size of the file.
    LoopbackHttpServer server(Serve("!FRWVersion=4\n!FRWFile=http://127.0.0.1/new\n"));
    UseServer(server);
    answers = {platform::IDYES};
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(asked, (std::vector<std::string>{CConfigCheck::kUpgradeQuestion, CConfigCheck::kNoFileSize}));
    // The one request is for the configuration, so nothing was downloaded although the user said
    // yes.
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(Setting("UpdateSource"), "");
}

// A program that the package manager installed, or one in a folder that cannot be written, is
// not the update's to replace: nothing is asked or downloaded, and the user hears why.
TEST_F(ConfigCheckTest, AProgramThatIsNotOursToReplaceIsNeitherAskedAboutNorDownloaded)
{
    const std::filesystem::path readOnly = Env().Root() / "read-only";
    std::filesystem::create_directories(readOnly);
    // A file system of its own is used because permission bits do not stop a test that runs as
    // root, while a read-only mount does. Mounting needs the rights for it. The program is written
    // first, as the remount below ends all writing.
    ASSERT_EQ(::mount("tmpfs", readOnly.c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    WriteFileBytes(readOnly / "fretwise", "old program");
    ASSERT_EQ(::mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    // dpkg lists /usr/bin/fretwise as the package has it; a merged /usr may give /bin/fretwise.
    const std::filesystem::path packaged = Env().Root() / "usr" / "bin" / "fretwise";
    WriteFileBytes(packaged, "old program");
    // A package's list names one installed path per line, and the name of the list that holds the
    // program's path is expected in the log. The second list names another program and must not
    // match.
    WriteFileBytes(packageLists / "fretwise.list", "/.\n/usr\n" + packaged.string() + "\n");
    WriteFileBytes(packageLists / "other.list", "/.\n/usr/bin/other\n");

    struct Case
    {
        std::filesystem::path program;
        const char* message;
        std::string log;
    };
    // The last case is the counterpart: a program in no list and in a writable folder gets the
    // usual question to the same offer, so the first two are stopped by their place alone.
    const std::vector<Case> cases = {
        {packaged, CConfigCheck::kPackagedUpdate,
         std::string(CConfigCheck::kPackagedLog) + "  {" + (packageLists / "fretwise.list").string() + "}"},
        {readOnly / "fretwise", CConfigCheck::kReadOnlyFolderUpdate,
         std::string(CConfigCheck::kReadOnlyFolderLog) + "  {Cannot write into the program's folder " +
             readOnly.string() + ": Read-only file system}"},
        {programFile, CConfigCheck::kUpgradeQuestion, ""},
    };
    // The offer is complete, size included, so no other check can be what stops the update.
    const std::string offer = "!FRWVersion=4\n!FRWFile=http://127.0.0.1/frw/new\n!FRWFileSize=11\n";
    for (const Case& c : cases) {
        asked.clear();
        platform::SetProgramFileForTests(c.program);
        LoopbackHttpServer server(Serve(offer));
        UseServer(server);
        answers = {platform::IDNO};
        EXPECT_EQ(RunSplash(), 1) << c.program;
        // One message and no more: in the first two cases the explanation takes the place of the
        // question.
        EXPECT_EQ(asked, std::vector<std::string>{c.message}) << c.program;
        EXPECT_EQ(server.Requests().size(), 1u) << c.program;
        if (!c.log.empty()) {
            EXPECT_THAT(Log(), HasSubstr("<0> " + c.log)) << c.program;
        }
        EXPECT_EQ(ReadFileBytes(c.program), "old program") << c.program;
        EXPECT_EQ(Setting("UpdateSource"), "") << c.program;
        EXPECT_FALSE(std::filesystem::exists(Env().Root() / CSelfUpdate::kDownloadName)) << c.program;
    }
    ::umount(readOnly.c_str());
}

// "FRWPort" without digits means the default port: the server on port 80 of the test's network.
TEST_F(ConfigCheckTest, APortWithoutDigitsIsTheDefaultPort)
{
    LoopbackHttpServer server(Serve("!Alert=on port 80\n"), 80);
    // Server and port are set by hand, since the port here must be text without digits and not the
    // number the server listens on.
    SetRegistryString(kProductKey, "FRWServer", "127.0.0.1");
    SetRegistryString(kProductKey, "FRWPort", "x");
    EXPECT_EQ(RunSplash(), 1);
    EXPECT_EQ(asked, std::vector<std::string>{"on port 80"});
}

// One way for a server to fail: what it does with the connection, the messages in their order, the
// log entry and the result of the step.
struct FailureCase
{
    const char* name;
    LoopbackHttpServer::Script script;
    std::vector<std::string> messages;
    const char* log;
    int code;
};

// Every failure gives its message and log entry; one that ends the step keeps the old message
// and page and offers nothing.
TEST_F(ConfigCheckTest, EveryFailureGivesItsMessageAndLogEntry)
{
    const std::vector<FailureCase> cases = {
        {"closed without an answer",
         [](Connection&, const std::string&) {},
         {CConfigCheck::kNoResponse},
         CConfigCheck::kNoResponseLog,
         2},
        {"stalled before an answer",
         [](Connection& c, const std::string&) { c.Stall(std::chrono::seconds(20)); },
         {CConfigCheck::kNoResponse},
         CConfigCheck::kNoResponseLog,
         2},
        {"broke off in the body",
         [](Connection& c, const std::string&) {
             // 500 bytes are announced but fewer come. "!Catalogue=kept" has its line feed and is
             // stored; "!Alert=half" may be cut short and is not, unlike the unended last line of
             // a body that arrived whole. The step goes on with what it has, hence the 1.
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n!Catalogue=kept\n!Alert=half");
         },
         {CConfigCheck::kReadError},
         CConfigCheck::kReadErrorLog,
         1},
    };
    for (const FailureCase& failure : cases) {
        asked.clear();
        // Cleared in each round, so that a stored message cannot add itself to the expected ones.
        SetRegistryString(kProductKey, "Alert", "");
        LoopbackHttpServer server(failure.script);
        UseServer(server);
        EXPECT_EQ(RunSplash(), failure.code) << failure.name;
        EXPECT_EQ(asked, failure.messages) << failure.name;
        EXPECT_THAT(Log(), HasSubstr(std::string("<0> ") + failure.log + "  {}")) << failure.name;
    }
    // The entries read before the break stay.
    EXPECT_EQ(Setting("Catalogue"), "kept");
    EXPECT_EQ(Setting("Alert"), "");
}

TEST_F(ConfigCheckTest, AServerThatCannotBeReachedEndsTheStepAndKeepsTheMessage)
{
    SetRegistryString(kProductKey, "Alert", "kept");
    // The first host refuses the connection and the second has no address, as names under .invalid
    // never resolve. Both get the same message.
    for (const std::string host : {"127.0.0.1", "config.fretwise.invalid"}) {
        asked.clear();
        SetRegistryString(kProductKey, "FRWServer", host);
        SetRegistryString(kProductKey, "FRWPort", std::to_string(RefusedPort()));
        EXPECT_EQ(RunSplash(), 2) << host;
        EXPECT_EQ(asked, std::vector<std::string>{CConfigCheck::kCannotSend}) << host;
    }
    // The step ended before it had an answer, so the old message is still stored, yet `asked`
    // shows that it was not displayed.
    EXPECT_EQ(Setting("Alert"), "kept");
}

TEST_F(ConfigCheckTest, AClientThatCannotBeHadIsReported)
{
    // Without a server name the step would end before it asks for a client, and neither failure
    // would occur. No server has to run, as no connection is made.
    SetRegistryString(kProductKey, "FRWServer", "127.0.0.1");
    for (auto [status, message, log] :
         {std::tuple{platform::InternetStatus::NoSession, CConfigCheck::kConfigNoSession,
                     CConfigCheck::kConfigNoSessionLog},
          std::tuple{platform::InternetStatus::SessionError, CConfigCheck::kSessionError,
                     CConfigCheck::kSessionErrorLog}}) {
        asked.clear();
        // Each round replaces the factory of the round before. The status is copied into it,
        // because the factory is called later, from within RunSplash.
        platform::SetInternetClientFactory(
            [status](const platform::InternetOptions&, platform::InternetStatus& s) {
                // The reason goes out through the reference, and the null pointer says that there
                // is no client.
                s = status;
                return nullptr;
            });
        EXPECT_EQ(RunSplash(), 2);
        EXPECT_EQ(asked, std::vector<std::string>{message});
        EXPECT_THAT(Log(), HasSubstr(std::string("<0> ") + log + "  {}"));
    }
}

} // namespace
} // namespace fw::test
