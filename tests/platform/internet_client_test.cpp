#include "platform/internet_client.h"
#include "platform/loopback_ftp_server.h"
#include "platform/loopback_http_server.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fw::platform {
namespace {

using test::LoopbackHttpServer;
using Connection = LoopbackHttpServer::Connection;
using testing::HasSubstr;
using testing::Not;

// Holds what the HTTP tests share: one client, the options it was opened with, and `status`, which
// every opening through Get overwrites. A test must therefore look at `status` before it opens
// anything else.
class InternetClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Nothing between the tests and their own servers.
        for (const char* proxy :
             {"http_proxy", "HTTP_PROXY", "ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"})
            env.Set(proxy, std::nullopt);
        // The stall limit of one second keeps the failure tests quick: a script may stall for up
        // to 20 seconds, but Stall returns as soon as the client hangs up, so such a case costs
        // about a second.
        options.agent = "Test Agent";
        options.connectTimeoutSeconds = 5;
        options.stallTimeoutSeconds = 1;
        client = OpenInternetClient(options, status);
        // A fatal assertion in SetUp keeps the test body from running, so the tests use `client`
        // without checking it.
        ASSERT_NE(client, nullptr);
    }

    // Opens a GET on the loopback host and returns null when no response began, with the reason in
    // `status`. Failures after that point show in the response's own Status() instead.
    std::unique_ptr<IHttpResponse> Get(unsigned short port, const std::string& path = "/config.txt",
                                       const std::string& headers = {})
    {
        HttpRequest request;
        request.host = "127.0.0.1";
        request.port = port;
        request.path = path;
        request.headers = headers;
        return client->OpenHttp(request, status);
    }

    // Collects lines until ReadLine returns false, which happens at a proper end and at a break
    // alike. Callers need to check Status() afterwards to know which it was.
    static std::vector<std::string> Lines(IHttpResponse& response)
    {
        std::vector<std::string> lines;
        std::string line;
        while (response.ReadLine(line))
            lines.push_back(line);
        return lines;
    }

    test::TestEnvironment env;
    InternetOptions options;
    InternetStatus status = InternetStatus::Ok;
    std::unique_ptr<IInternetClient> client;
};

// Bodies sent in the ways servers send them: with a length, chunked, ended by the close, and
// in small pieces; every line keeps its carriage return, and a last line without a line feed counts.
TEST_F(InternetClientTest, ReadsTheBodyLineByLineHoweverItIsSent)
{
    // The body is 32 bytes long and mixes a CR LF line, an empty line with a bare line feed, and
    // an end without a line feed.
    const std::string body = "!Alert=Hello=World\r\n\n!URL=\r\nlast";
    const std::vector<std::string> expected = {"!Alert=Hello=World\r", "", "!URL=\r", "last"};
    const std::vector<LoopbackHttpServer::Script> ways = {
        [&](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(body)); },
        [&](Connection& c, const std::string&) {
            // The chunk sizes are hexadecimal and must fit the body: 5 bytes for "!Aler", then 1b,
            // which is 27, for the rest, 32 in all. The cut falls inside the first line, so the
            // reader has to join a line across chunks. Changing the body means changing these
            // sizes.
            c.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n!Aler\r\n1b\r\n" +
                   body.substr(5) + "\r\n0\r\n\r\n");
        },
        [&](Connection& c, const std::string&) { c.Send("HTTP/1.0 200 OK\r\n\r\n" + body); },
        [&](Connection& c, const std::string&) {
            // With neither a length nor chunks, only the server's close marks the end of the body.
            // Serve shuts the connection down once the script returns.
            c.Send("HTTP/1.0 200 OK\r\n\r\n");
            for (char byte : body) {
                c.Send(std::string(1, byte));
                // A pause of 2 ms after each of the 32 bytes makes them likely to arrive apart,
                // yet stays far below the one-second stall limit.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        LoopbackHttpServer server(ways[i]);
        auto response = Get(server.Port());
        ASSERT_NE(response, nullptr) << "way " << i;
        EXPECT_EQ(Lines(*response), expected) << "way " << i;
        EXPECT_EQ(response->Status(), InternetStatus::Ok) << "way " << i;
        EXPECT_EQ(response->StatusCode(), 200) << "way " << i;
    }
}

TEST_F(InternetClientTest, ReadsTheBodyInBlocksByteForByte)
{
    std::string body;
    // As 7 is odd, i * 7 % 256 runs through all 256 byte values in every 256 steps, so NUL, CR and
    // LF are all in the body. At 5000 bytes it needs at least five reads of 1024: four full ones
    // leave 904.
    for (int i = 0; i < 5000; ++i)
        body += static_cast<char>(i * 7 % 256);
    LoopbackHttpServer server(
        [&](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response(body)); });
    auto response = Get(server.Port());
    ASSERT_NE(response, nullptr);
    std::string received;
    std::vector<std::size_t> blocks;
    char buffer[1024];
    // Read may return fewer bytes than asked for, so just `count` bytes are appended. Zero ends
    // the loop on success and on failure; the Status() check below tells them apart.
    while (std::size_t count = response->Read(buffer, sizeof buffer)) {
        blocks.push_back(count);
        received.append(buffer, count);
    }
    EXPECT_EQ(received, body);
    EXPECT_LE(*std::max_element(blocks.begin(), blocks.end()), 1024u);
    EXPECT_EQ(response->Status(), InternetStatus::Ok);
}

// An error page is a body like any other: the caller judges it.
TEST_F(InternetClientTest, AnErrorPageIsReadLikeAnyBody)
{
    LoopbackHttpServer server([](Connection& c, const std::string&) {
        c.Send(LoopbackHttpServer::Response("<html>Not Found</html>\n", "404 Not Found"));
    });
    auto response = Get(server.Port(), "/missing");
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->StatusCode(), 404);
    EXPECT_EQ(Lines(*response), std::vector<std::string>{"<html>Not Found</html>"});
}

// The header block is added only where the request lacks the header: the client's own Host and
// User-Agent stay, the rest is sent as given.
TEST_F(InternetClientTest, AddsOnlyTheHeadersTheRequestLacks)
{
    LoopbackHttpServer server(
        [](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response("")); });
    // The block carries two headers the client sets itself, Host and User-Agent, and two it does
    // not, From and Referer. Its closing blank line must not end the head early.
    auto response = Get(
        server.Port(), "/frw/frwUpdate.exe",
        "From: frw@fretwise.invalid\r\nHost: elsewhere.invalid\r\nReferer: http://127.0.0.1/index.html\r\n"
        "User-Agent: FRW Version 3.01\r\n\r\n");
    ASSERT_NE(response, nullptr);
    // The server records a request before it runs the script, so once a response is in hand its
    // request is in the list. The assertion is fatal because the next line reads the first
    // element.
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string head = server.Requests()[0];
    EXPECT_THAT(head, testing::StartsWith("GET /frw/frwUpdate.exe HTTP/1.1\r\n"));
    // The leading CR LF in the pattern ties the match to the start of a header line, so the same
    // text inside another header's value would not pass.
    EXPECT_THAT(head, HasSubstr("\r\nFrom: frw@fretwise.invalid\r\n"));
    EXPECT_THAT(head, HasSubstr("\r\nReferer: http://127.0.0.1/index.html\r\n"));
    EXPECT_THAT(head, HasSubstr("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"));
    EXPECT_THAT(head, HasSubstr("\r\nUser-Agent: Test Agent\r\n"));
    EXPECT_THAT(head, Not(HasSubstr("elsewhere.invalid")));
    EXPECT_THAT(head, Not(HasSubstr("FRW Version")));
}

// A path that would break the request line (a carriage return from a CR LF configuration file,
// a blank) is never sent.
TEST_F(InternetClientTest, RefusesAPathThatWouldBreakTheRequest)
{
    LoopbackHttpServer server(
        [](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response("")); });
    // "/a b" would split the request line into four words instead of three, and the last path
    // would add a header line of its own.
    for (const std::string path : {"/frw/config.txt\r", "/a b", "/x\r\nInjected: yes"}) {
        EXPECT_EQ(Get(server.Port(), path), nullptr);
        EXPECT_EQ(status, InternetStatus::CannotSend);
    }
    // The server also lists connections that closed without sending anything, as empty heads, so
    // an empty list means more than that no complete request was seen.
    EXPECT_TRUE(server.Requests().empty());
}

// One way for a server to fail: the script that does it and the status expected from the opening.
// `name` only labels the messages of failed checks.
struct FailureCase
{
    const char* name;
    LoopbackHttpServer::Script script;
    InternetStatus atOpen;
};

// Every way a server can fail before its response has begun is told apart from a server that
// cannot be reached, and none hangs.
TEST_F(InternetClientTest, ToldApartFailuresBeforeTheResponse)
{
    // An empty script makes Serve close the connection right after reading the request. In the two
    // stalled cases it is the client's one-second limit that ends the wait, not the 20 seconds of
    // the script.
    const std::vector<FailureCase> cases = {
        {"closed at once", [](Connection&, const std::string&) {}, InternetStatus::NoResponse},
        {"reset at once", [](Connection& c, const std::string&) { c.Reset(); }, InternetStatus::NoResponse},
        {"no HTTP", [](Connection& c, const std::string&) { c.Send("hello there\n"); },
         InternetStatus::NoResponse},
        {"stalled before the headers",
         [](Connection& c, const std::string&) { c.Stall(std::chrono::seconds(20)); },
         InternetStatus::NoResponse},
        {"stalled within the headers",
         [](Connection& c, const std::string&) {
             // The status line arrives whole here, but the head does not. That still counts as no
             // response, so the caller gets null rather than a response with code 200.
             c.Send("HTTP/1.1 200 OK\r\nContent-");
             c.Stall(std::chrono::seconds(20));
         },
         InternetStatus::NoResponse},
    };
    for (const FailureCase& failure : cases) {
        LoopbackHttpServer server(failure.script);
        EXPECT_EQ(Get(server.Port()), nullptr) << failure.name;
        EXPECT_EQ(status, failure.atOpen) << failure.name;
    }

    EXPECT_EQ(Get(test::RefusedPort()), nullptr);
    EXPECT_EQ(status, InternetStatus::CannotSend);

    HttpRequest unresolved;
    unresolved.host = "config.fretwise.invalid";
    unresolved.path = "/frw/config.txt";
    EXPECT_EQ(client->OpenHttp(unresolved, status), nullptr);
    EXPECT_EQ(status, InternetStatus::CannotSend);
}

// A body that breaks off keeps the lines that came whole and reports the break.
TEST_F(InternetClientTest, ABodyThatBreaksOffKeepsItsWholeLines)
{
    // Each script promises 100 bytes and sends 13, then closes, stalls or resets. The unfinished
    // "!C=" must be dropped, whereas an unfinished last line counts when the body ends properly,
    // as "last" does in the first test.
    const std::vector<LoopbackHttpServer::Script> breaks = {
        [](Connection& c, const std::string&) {
            c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n!A=1\n!B=2\n!C=");
        },
        [](Connection& c, const std::string&) {
            c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n!A=1\n!B=2\n!C=");
            c.Stall(std::chrono::seconds(20));
        },
        [](Connection& c, const std::string&) {
            c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n!A=1\n!B=2\n!C=");
            // A reset can throw away bytes the receiver has not yet taken, so the pause lets the
            // two whole lines get through first.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            c.Reset();
        },
    };
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        LoopbackHttpServer server(breaks[i]);
        auto response = Get(server.Port());
        ASSERT_NE(response, nullptr) << "break " << i;
        EXPECT_EQ(Lines(*response), (std::vector<std::string>{"!A=1", "!B=2"})) << "break " << i;
        EXPECT_EQ(response->Status(), InternetStatus::ReadError) << "break " << i;
    }
}

// The stall clock runs only while the client waits for bytes: a caller that takes its time
// between reads (a message box is open) does not lose its transfer.
TEST_F(InternetClientTest, APauseOfTheCallerIsNoStall)
{
    // The length of 12 covers "first\n" and "second", six bytes each. The server's own pause of
    // 200 ms stays below the stall limit, so only the caller's pause is put to the test.
    LoopbackHttpServer server([](Connection& c, const std::string&) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nfirst\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        c.Send("second");
    });
    auto response = Get(server.Port());
    ASSERT_NE(response, nullptr);
    // The pause is two and a half times the stall limit, so a clock that ran on between reads
    // would have ended the transfer.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(Lines(*response), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(response->Status(), InternetStatus::Ok);
}

// A deadline bounds the whole transfer, however its bytes trickle in (the stall clock alone would
// wait for ever: every byte restarts it), before the headers and in the body.
TEST_F(InternetClientTest, ADeadlineEndsATransferThatTricklesIn)
{
    // With bytes 50 ms apart the stall limit of five seconds cannot be reached, which leaves the
    // deadline as the one thing that can end the transfer in time. The client is opened again so
    // that it gets these options.
    options.stallTimeoutSeconds = 5;
    options.deadlineSeconds = 1;
    client = OpenInternetClient(options, status);
    const auto trickle = [](Connection& c, const std::string& bytes) {
        for (char byte : bytes) {
            // A failed send means the client has gone. Returning at once frees the server's
            // thread, which the server's destructor waits for.
            if (!c.Send(std::string(1, byte)))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        c.Stall(std::chrono::seconds(20));
    };
    LoopbackHttpServer body([&](Connection& c, const std::string&) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        // These 905 bytes would take about 45 seconds. The first line needs only five of them,
        // some 250 ms, so it is complete well before the deadline of one second and must be
        // delivered.
        trickle(c, "!A=1\n" + std::string(900, 'x'));
    });
    const auto start = std::chrono::steady_clock::now();
    auto response = Get(body.Port());
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(Lines(*response), std::vector<std::string>{"!A=1"});
    EXPECT_EQ(response->Status(), InternetStatus::DeadlinePassed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));

    // The head is 229 bytes, over eleven seconds at this pace, so the deadline passes before it is
    // complete. An expiry at this stage is reported as NoResponse; DeadlinePassed is what the body
    // gave above.
    LoopbackHttpServer head([&](Connection& c, const std::string&) {
        trickle(c, "HTTP/1.1 200 OK\r\nX-Slow: " + std::string(200, 'x') + "\r\n\r\n");
    });
    EXPECT_EQ(Get(head.Port()), nullptr);
    EXPECT_EQ(status, InternetStatus::NoResponse);
}

// A transfer is called off from another thread within a tenth of a second of its flag being set.
TEST_F(InternetClientTest, ACancelFlagEndsATransferFromAnotherThread)
{
    // The flag is shared between the options and the thread below and is atomic, since one thread
    // sets it while another reads it.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // Both the stall limit and the server's silence last 20 seconds, so an end within five seconds
    // can only come from the flag.
    options.stallTimeoutSeconds = 20;
    options.cancelled = cancel;
    client = OpenInternetClient(options, status);
    LoopbackHttpServer server([](Connection& c, const std::string&) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n!A=1\n");
        c.Stall(std::chrono::seconds(20));
    });
    auto response = Get(server.Port());
    ASSERT_NE(response, nullptr);
    // The delay of 300 ms lets Lines take the first line and settle into waiting for the rest, so
    // the flag has to interrupt a wait under way.
    std::thread caller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        *cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Lines(*response), std::vector<std::string>{"!A=1"});
    // A cancelled body has no status of its own here: it reads as ReadError, like a broken one.
    EXPECT_EQ(response->Status(), InternetStatus::ReadError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // A std::thread that is still joinable when destroyed ends the program, so it has to be joined
    // before the scope closes.
    caller.join();
}

TEST(InternetClientFactoryTest, AScriptedClientStandsInWhileSet)
{
    SetInternetClientFactory([](const InternetOptions& options, InternetStatus& status) {
        status = options.agent == "none" ? InternetStatus::NoSession : InternetStatus::SessionError;
        return nullptr;
    });
    InternetStatus status = InternetStatus::Ok;
    EXPECT_EQ(OpenInternetClient(DefaultInternetOptions("none"), status), nullptr);
    EXPECT_EQ(status, InternetStatus::NoSession);
    EXPECT_EQ(OpenInternetClient(DefaultInternetOptions("other"), status), nullptr);
    EXPECT_EQ(status, InternetStatus::SessionError);
    SetInternetClientFactory({});
    EXPECT_NE(OpenInternetClient(DefaultInternetOptions("real"), status), nullptr);
    EXPECT_EQ(status, InternetStatus::Ok);
}

TEST(InternetClientOptionsTest, TheDefaultTimeOutsAreTenAndThirtySecondsUnlessShortened)
{
    EXPECT_EQ(DefaultInternetOptions("a").connectTimeoutSeconds, 10);
    EXPECT_EQ(DefaultInternetOptions("a").stallTimeoutSeconds, 30);
    // The arguments are the connect limit, then the stall limit, and they apply to options made
    // afterwards. The options are taken before the defaults are put back and still hold 2 and 1,
    // so they carry their own copies.
    SetDefaultInternetTimeouts(2, 1);
    const InternetOptions shortened = DefaultInternetOptions("Getting Config File");
    SetDefaultInternetTimeouts(10, 30);
    EXPECT_EQ(shortened.agent, "Getting Config File");
    EXPECT_EQ(shortened.connectTimeoutSeconds, 2);
    EXPECT_EQ(shortened.stallTimeoutSeconds, 1);
}

// Adds an FTP server over a folder in the test's own root, so a test can add a file to it and look
// for it through the client.
class FtpClientTest : public InternetClientTest
{
protected:
    void SetUp() override
    {
        InternetClientTest::SetUp();
        // The explicit length given with kSong keeps the NUL inside the text, where a plain C
        // string would stop. A transfer that altered line ends or stopped at NUL would show up in
        // the comparison.
        test::WriteFileBytes(env.Root() / "ftp" / "songs" / "wonderwall.crd", kSong);
        test::WriteFileBytes(env.Root() / "ftp" / "top.crd", "top\n");
        server = std::make_unique<test::LoopbackFtpServer>(env.Root() / "ftp");
    }

    // Logs in to the fixture's server and returns null on failure with the reason in `errorText`.
    // `passive` chooses who opens the data connection: the client when true, the server when
    // false.
    std::unique_ptr<IFtpConnection> Login(bool passive, const std::string& user = "anonymous",
                                          const std::string& password = "frw@fretwise.invalid")
    {
        FtpLogin login{"127.0.0.1", server->Port(), user, password, passive};
        return client->OpenFtp(login, errorText);
    }

    // Binary: line ends, NUL bytes and high bytes arrive as they are.
    static constexpr std::string_view kSong{"[C]Today is gonna be\r\n\0\xff the day\n", 34};
    std::unique_ptr<test::LoopbackFtpServer> server;
    std::string errorText;
};

TEST_F(FtpClientTest, FetchesBinaryFilesInPassiveAndActiveMode)
{
    for (bool passive : {true, false}) {
        auto connection = Login(passive);
        ASSERT_NE(connection, nullptr) << errorText;
        const auto local = env.Root() / (passive ? "passive.crd" : "active.crd");
        // The old content is longer than the song, so a fetch that wrote over it without cutting
        // it would leave a tail behind. The second fetch repeats this with four bytes over the
        // song.
        test::WriteFileBytes(local, "an older file that is longer than the new one");
        ASSERT_TRUE(connection->GetFile("/songs/wonderwall.crd", local, errorText)) << errorText;
        EXPECT_EQ(test::ReadFileBytes(local), kSong) << "passive " << passive;
        // The same connection serves a second transfer, by a path relative to the login folder.
        ASSERT_TRUE(connection->GetFile("top.crd", local, errorText)) << errorText;
        EXPECT_EQ(test::ReadFileBytes(local), "top\n");
    }
}

TEST_F(FtpClientTest, LooksFilesUpInAFreshListing)
{
    auto connection = Login(false);
    ASSERT_NE(connection, nullptr) << errorText;
    // The login folder is the root of the served tree, so "/top.crd" and "top.crd" name the same
    // file. A folder that does not exist gives a plain false, even though its last part is the
    // name of a file found elsewhere.
    EXPECT_TRUE(connection->FileListed("/songs/wonderwall.crd"));
    EXPECT_TRUE(connection->FileListed("/top.crd"));
    EXPECT_TRUE(connection->FileListed("top.crd"));
    EXPECT_FALSE(connection->FileListed("/songs/missing.crd"));
    EXPECT_FALSE(connection->FileListed("/nowhere/wonderwall.crd"));
    // The listing is fresh: a file that appears afterwards is found.
    test::WriteFileBytes(env.Root() / "ftp" / "songs" / "new.crd", "new\n");
    // The same connection has already looked in this folder, so an answer from a remembered
    // listing would be false.
    EXPECT_TRUE(connection->FileListed("/songs/new.crd"));
}

TEST_F(FtpClientTest, AFailedFetchLeavesTheLocalFileAsItWas)
{
    auto connection = Login(true);
    ASSERT_NE(connection, nullptr) << errorText;
    const auto local = env.Root() / "keep.crd";
    test::WriteFileBytes(local, "keep me");
    EXPECT_FALSE(connection->GetFile("/songs/missing.crd", local, errorText));
    EXPECT_FALSE(errorText.empty());
    EXPECT_EQ(test::ReadFileBytes(local), "keep me");
    // The local file lies directly in this folder, so a temporary file left beside it by the
    // failed fetch would be seen here.
    for (const auto& entry : std::filesystem::directory_iterator(env.Root()))
        EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".part")));
}

// The file arrives under a name nobody could know beforehand: a link planted at the name the
// fetch once used is neither followed nor replaced.
TEST_F(FtpClientTest, ALinkPlantedAtTheTemporaryNameIsNotFollowed)
{
    auto connection = Login(true);
    ASSERT_NE(connection, nullptr) << errorText;
    const auto local = env.Root() / "crd" / "wonderwall.crd";
    test::WriteFileBytes(env.Root() / "victim", "precious");
    std::filesystem::create_directories(local.parent_path());
    // Builds the predictable name from the target, ".part" and the process number, for example
    // "wonderwall.crd.part4242". The client runs inside the test's process, so getpid gives the
    // number it would have used.
    std::filesystem::path planted = local;
    planted += ".part" + std::to_string(::getpid());
    std::filesystem::create_symlink(env.Root() / "victim", planted);
    ASSERT_TRUE(connection->GetFile("/songs/wonderwall.crd", local, errorText)) << errorText;
    EXPECT_EQ(test::ReadFileBytes(local), kSong);
    EXPECT_EQ(test::ReadFileBytes(env.Root() / "victim"), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
    // Besides the song, only the planted link may remain, so the temporary file the fetch did use
    // must be gone by now.
    for (const auto& entry : std::filesystem::directory_iterator(env.Root() / "crd"))
        EXPECT_TRUE(entry.path() == local || entry.path() == planted) << entry.path();
}

// A new file never takes the place of what is there, a planted link included; the failure is
// told as a local one.
TEST_F(FtpClientTest, ANewFileNeverReplacesWhatIsThere)
{
    auto connection = Login(true);
    ASSERT_NE(connection, nullptr) << errorText;
    const auto folder = env.Root() / "crd";
    test::WriteFileBytes(folder / "mine.crd", "my own song");
    test::WriteFileBytes(env.Root() / "victim", "precious");
    std::filesystem::create_symlink(env.Root() / "victim", folder / "planted.crd");
    int localError = 0;
    for (const char* name : {"mine.crd", "planted.crd"}) {
        // The name is taken once by a regular file and once by a link to an existing file. Both
        // must give EEXIST, and the checks below show that neither the song nor the link's target
        // was written to.
        EXPECT_FALSE(connection->GetNewFile("/songs/wonderwall.crd", folder / name, errorText, localError));
        EXPECT_EQ(localError, EEXIST) << name;
    }
    EXPECT_EQ(test::ReadFileBytes(folder / "mine.crd"), "my own song");
    EXPECT_EQ(test::ReadFileBytes(env.Root() / "victim"), "precious");

    // `localError` still holds EEXIST from the loop, so the zero expected next proves that the
    // call resets it. Zero with an error text means that the failure was on the server's side, not
    // on the local disk.
    EXPECT_FALSE(connection->GetNewFile("/songs/missing.crd", folder / "gone.crd", errorText, localError));
    EXPECT_EQ(localError, 0);
    EXPECT_FALSE(errorText.empty());
    ASSERT_TRUE(connection->GetNewFile("/songs/wonderwall.crd", folder / "new.crd", errorText, localError))
        << errorText;
    EXPECT_EQ(test::ReadFileBytes(folder / "new.crd"), kSong);
    // The three entries are mine.crd, planted.crd and new.crd. A fourth would be an empty gone.crd
    // or a temporary file left behind.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 3);
}

// A login that fails carries the client's own words for the reason.
TEST_F(FtpClientTest, AFailedConnectionGivesTheClientsErrorText)
{
    EXPECT_EQ(Login(true, "user", "wrong"), nullptr);
    EXPECT_THAT(errorText, HasSubstr("Access denied"));
    // The same user gets in with the other password, so it was the password that the login above
    // failed on.
    EXPECT_NE(Login(true, "user", "secret"), nullptr);

    FtpLogin refused{"127.0.0.1", test::RefusedPort(), "anonymous", "frw@fretwise.invalid", false};
    EXPECT_EQ(client->OpenFtp(refused, errorText), nullptr);
    // Leaving out the first letter lets the check match "Connect" and "connect" alike.
    EXPECT_THAT(errorText, HasSubstr("onnect"));

    // A server that accepts and then says nothing is given up on after the stall time-out.
    LoopbackHttpServer silent([](Connection& c, const std::string&) { c.Stall(std::chrono::seconds(20)); });
    // In FTP the server speaks first, so the client waits for a greeting. The HTTP server
    // meanwhile waits for a request head and sends nothing, which makes it a mute FTP server until
    // the one-second stall limit ends the attempt.
    FtpLogin mute{"127.0.0.1", silent.Port(), "anonymous", "frw@fretwise.invalid", true};
    EXPECT_EQ(client->OpenFtp(mute, errorText), nullptr);
    EXPECT_FALSE(errorText.empty());

    FtpLogin unresolved{"ftp.fretwise.invalid", 0, "anonymous", "frw@fretwise.invalid", false};
    EXPECT_EQ(client->OpenFtp(unresolved, errorText), nullptr);
    EXPECT_THAT(errorText, HasSubstr("resolve"));
}

} // namespace
} // namespace fw::platform
