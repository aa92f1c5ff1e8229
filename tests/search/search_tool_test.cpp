// fretwise-tool results, query and search, run as a user runs them: the real binary, saved pages
// and a real search host on loopback.
#include "platform/loopback_ftp_server.h"
#include "platform/private_network.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "platform/tls_test_support.h"
#include "support/run_process.h"
#include "test_servers.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

namespace fw::test {
namespace {

// Runs the command-line tool as a child process and checks its exit code, standard output and
// standard error. Input comes from saved pages, from files written under the test's root and from
// servers the test starts on loopback. SearchToolTest supplies the environment and the network
// check, and FetchToolTest adds a download folder and a file server that answers by path. The
// tests expect 0 for success, 1 for a request that fails and 2 for a wrong command line. The
// search and fetch tests are built only with FW_TOOL_SEARCHES.
std::string Fixture(const std::string& name)
{
    return (std::filesystem::path(FW_FIXTURES_DIR) / "search" / name).string();
}

// Takes the arguments by value so that the program path can be put in front. They go on as
// separate strings with no shell line built, so an empty term or one with blanks needs no quoting.
ProcessResult Tool(std::vector<std::string> args)
{
    args.insert(args.begin(), FW_TOOL_PATH);
    return RunProcess(args);
}

class SearchToolTest : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no server is
    // started and no host is asked when the private network cannot be had.
    void SetUp() override { ASSERT_TRUE(InPrivateNetwork()) << "cannot enter a private network namespace"; }
    // GoogleTest builds a new fixture object for each test, so files and settings made through
    // this member belong to one test.
    TestEnvironment m_env;
};

TEST_F(SearchToolTest, ResultsListsASavedPagesChordFilesWithTheirLinksAsFetched)
{
    const ProcessResult run = Tool({"results", Fixture("link-list.html"), "--server", "songs.example"});
    // Checked with ASSERT before parsing: json::parse throws on text that is not JSON, which would
    // hide the tool's own message in run.err.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const nlohmann::json page = nlohmann::json::parse(run.out);
    EXPECT_TRUE(page["extensionRule"].get<bool>());
    ASSERT_EQ(page["entries"].size(), 6u);
    // Compares the whole object, so a key added to or dropped from an entry fails here as well as
    // a changed value.
    EXPECT_EQ(page["entries"][0],
              (nlohmann::json{{"title", "LET IT BE (let_it_be.crd)"},
                              {"link", "http://songs.example/tabs/b/beatles/let_it_be.crd"},
                              {"url", "http://songs.example/tabs/b/beatles/let_it_be.crd"},
                              {"scheme", "http"}}));
    // The two fields differ only when the address holds escapes: link keeps %20 as it is fetched,
    // url shows it as a blank.
    EXPECT_EQ(page["entries"][2]["link"], "http://mirror.songs.example/pub/let%20it%20be.chopro");
    EXPECT_EQ(page["entries"][2]["url"], "http://mirror.songs.example/pub/let it be.chopro");
}

TEST_F(SearchToolTest, ResultsTakesTheCountryTheRedirectFlagAndStandardInput)
{
    // The same page and server give 2 entries with the country and 8 with --redirect in its place,
    // so the counts show that each option has its effect.
    ProcessResult run = Tool(
        {"results", Fixture("table-of-songs.html"), "--server", "a.QWERTY.example", "--country", "Holland"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json page = nlohmann::json::parse(run.out);
    ASSERT_EQ(page["entries"].size(), 2u);
    EXPECT_EQ(page["entries"][1]["title"], "Wonderful Tonight");
    EXPECT_FALSE(page["extensionRule"].get<bool>());

    run = Tool({"results", Fixture("table-of-songs.html"), "--server", "a.QWERTY.example", "--redirect"});
    EXPECT_EQ(nlohmann::json::parse(run.out)["entries"].size(), 8u);

    // Standard input, with its line feeds made CR LF as the window takes an answer.
    run = RunProcess({"/bin/sh", "-c",
                      std::string("printf '<PRE>\\n<a href=/x.txt>X\\n</a>' | ") + FW_TOOL_PATH +
                          " results - --server h.example"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    page = nlohmann::json::parse(run.out);
    // The printf sends a bare line feed after X. It comes back as CR LF and stays inside the
    // title, ahead of the file name added in brackets.
    EXPECT_EQ(page["entries"][0]["title"], "X\r\n (x.txt)");

    // An accented UTF-8 title stays UTF-8; other bytes are read as Latin-1.
    std::ofstream(m_env.Root() / "accents.html", std::ios::binary)
        << "<a href=/caf%C3%A9.txt>Caf\xC3\xA9</a><a href=/b.txt>\xE9t\xE9</a>";
    // The stream that wrote the page was a temporary, closed at the end of its statement, so the
    // bytes are on disk before the tool opens the file.
    run = Tool({"results", (m_env.Root() / "accents.html").string(), "--server", "h.example"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    page = nlohmann::json::parse(run.out);
    // The ASCII letters are put in capitals while the accented one keeps its case. The escapes
    // %C3%A9 in the link are decoded for the file name.
    EXPECT_EQ(page["entries"][0]["title"], "CAF\xC3\xA9 (caf\xC3\xA9.txt)");
    // A lone E9 byte is not valid UTF-8, so it is read as Latin-1 and comes out as C3 A9. Both
    // titles come from one page, so the encoding cannot be settled once for the whole file.
    EXPECT_EQ(page["entries"][1]["title"], "\xC3\xA9T\xC3\xA9 (b.txt)");
}

TEST_F(SearchToolTest, QueryPrintsTheRequestLineAsJsonText)
{
    ProcessResult run = Tool({"query", "let", "it", "be", "--format", "/search?song=%s&x=%%"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The words are joined with plus signs and %% becomes a single percent sign. The request's own
    // line feed appears as an escape inside the JSON string; the last one ends the tool's output.
    EXPECT_EQ(run.out, "\"GET /search?song=let+it+be&x=%\\n\"\n");
    run = Tool({"query", "", "--format", "/s?q=%s"});
    // An empty term is not an error: the word Life is asked for in its place.
    EXPECT_EQ(run.out, "\"GET /s?q=Life\\n\"\n");
    run = Tool({"query", "two  blanks", "--format", "/s?q=%s"});
    // Each blank becomes its own plus sign; runs are not merged.
    EXPECT_EQ(run.out, "\"GET /s?q=two++blanks\\n\"\n");
}

TEST_F(SearchToolTest, UsageErrorsExitWithTwo)
{
    // The rows cover a missing server, a missing page, an unknown option and a missing format; for
    // search also a port above 65535. Each row needs at least two elements, because the failure
    // message below reads args[1].
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"results", Fixture("link-list.html")},
             {"results", "--server", "h.example"},
             {"results", Fixture("link-list.html"), "--server", "h", "--colour", "red"},
             {"query", "x"},
#ifdef FW_TOOL_SEARCHES
             {"search", "x", "--format", "/%s"},
             {"search", "x", "--server", "h.example"},
             {"search", "x", "--server", "h.example", "--format", "/%s", "--port", "70000"},
#endif
         }) {
        const ProcessResult run = Tool(args);
        EXPECT_EQ(run.exitCode, 2) << args[0] << " " << args[1];
        EXPECT_EQ(run.out, "");
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(run.err.rfind("fretwise-tool: ", 0), 0u) << run.err;
    }
}

// The command line is complete here and the failure comes from opening the page, hence 1 and not
// the 2 of a usage error.
TEST_F(SearchToolTest, APageThatCannotBeReadExitsWithOne)
{
    const ProcessResult run =
        Tool({"results", (m_env.Root() / "missing.html").string(), "--server", "h.example"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("fretwise-tool: cannot open ", 0), 0u) << run.err;
}

#ifdef FW_TOOL_SEARCHES
// The search itself, which fretwise-tool hands over to fretwise-tool-qt.
TEST_F(SearchToolTest, SearchAsksTheHostAndListsItsAnswer)
{
    std::ifstream in(Fixture("link-list.html"), std::ios::binary);
    // The extra brackets around the first iterator keep the line from being parsed as a function
    // declaration.
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TestServer server({.kind = ServerKind::SearchHost, .answer = page});
    const ProcessResult run = Tool({"search", "let", "it", "be", "--server", "127.0.0.1", "--format",
                                    "/search?q=%s", "--port", std::to_string(server.Port())});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The request ends in a line feed and a NUL byte. The length 25 is given because a string made
    // from the literal alone would stop at the NUL: 23 characters of text, then those two.
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{std::string("GET /search?q=let+it+be\n\0", 25)}));
    const nlohmann::json result = nlohmann::json::parse(run.out);
    ASSERT_EQ(result["entries"].size(), 6u);
    // The port given with --port does not appear in the links. A server given as a link with a
    // port does keep it there.
    EXPECT_EQ(result["entries"][0]["link"], "http://127.0.0.1/tabs/b/beatles/let_it_be.crd");
}

TEST_F(SearchToolTest, SearchWithoutChordFilesListsNothingAndSucceeds)
{
    // The answer has no status line or headers and is still taken as a page. Finding no chord file
    // in it counts as success.
    TestServer server({.kind = ServerKind::SearchHost, .answer = "<html>No results</html>"});
    const ProcessResult run = Tool({"search", "x", "--server", "localhost", "--format", "/q?%s", "--port",
                                    std::to_string(server.Port())});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Compared as text and not parsed, which also fixes the key order and the single closing line
    // feed.
    EXPECT_EQ(run.out, "{\"entries\":[],\"extensionRule\":false}\n");
}

TEST_F(SearchToolTest, SearchFailsWithOneWhenTheHostCannotBeHadOrMisbehaves)
{
    // The .invalid top-level domain is reserved and never resolves, so this fails at the name
    // lookup, before any connection.
    ProcessResult run = Tool({"search", "x", "--server", "no-such-host.invalid", "--format", "/q?%s"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(
        run.err,
        "fretwise-tool: Unable to locate no-such-host.invalid. The sever may be temporarily off-line.\n");
    EXPECT_EQ(run.out, "");

    run = Tool({"search", "x", "--server", "127.0.0.1", "--format", "/q?%s", "--port",
                std::to_string(RefusedPort())});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "fretwise-tool: Could not connect to 127.0.0.1: connection refused\n");

    TestServer reset({.kind = ServerKind::SearchHost, .answer = {}, .fault = ServerFault::ResetAfterRequest});
    // The format has no %s. That is accepted, and the request goes out without the search term.
    run = Tool(
        {"search", "x", "--server", "127.0.0.1", "--format", "/q", "--port", std::to_string(reset.Port())});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "fretwise-tool: the connection to 127.0.0.1 broke off\n");

    TestServer error({.kind = ServerKind::SearchHost, .answer = "HTTP/1.1 503 Busy\r\n\r\ncome back later"});
    run = Tool(
        {"search", "x", "--server", "127.0.0.1", "--format", "/q", "--port", std::to_string(error.Port())});
    EXPECT_EQ(run.exitCode, 1);
    // Only the status line of the answer is reported; the body text is left out.
    EXPECT_EQ(run.err, "fretwise-tool: The search site 127.0.0.1 answered: HTTP/1.1 503 Busy\n");
}

// A server given as a link is asked on its scheme and port: plain HTTP through the socket, HTTPS
// over TLS with the certificate checked.
TEST_F(SearchToolTest, SearchAsksAServerGivenAsALinkOverItsScheme)
{
    // The link starts with a slash, so the tool must add scheme, host and port itself. That makes
    // the port visible in the links checked below.
    const std::string page = "HTTP/1.1 200 OK\r\n\r\n<a href=/songs/a.crd>A</a>";
    TestServer plain({.kind = ServerKind::SearchHost, .answer = page});
    ProcessResult run = Tool(
        {"search", "x", "--server", "http://127.0.0.1:" + std::to_string(plain.Port()), "--format", "/q?%s"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["entries"][0]["link"],
              "http://127.0.0.1:" + std::to_string(plain.Port()) + "/songs/a.crd");

    TestCertificates certificates(m_env.Root() / "tls");
    // The tool runs as its own process, so the test authority is handed to it through the
    // environment. This has to be set before the run that relies on it.
    m_env.Set("FRETWISE_EXTRA_CA_FILE", certificates.CaFile().string());
    TestServer backend({.kind = ServerKind::SearchHost, .answer = page});
    // The front does the TLS side and passes the traffic to the backend, where the request can
    // then be read as plain text.
    TlsFront secure(certificates, "loopback", backend.Port());
    const std::string origin = "https://127.0.0.1:" + std::to_string(secure.Port());
    run = Tool({"search", "let", "it", "be", "--server", origin, "--format", "/q?%s"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["entries"][0]["link"], origin + "/songs/a.crd");
    ASSERT_EQ(backend.Requests().size(), 1u);
    // A server given as a link gets a full HTTP/1.1 request line ending in CR LF, unlike the short
    // form sent to a bare host name.
    EXPECT_EQ(backend.Requests()[0].rfind("GET /q?let+it+be HTTP/1.1\r\n", 0), 0u);

    // Uses the same backend behind another certificate, so the certificate is the only thing that
    // can make this run fail.
    TlsFront stranger(certificates, "untrusted", backend.Port());
    run = Tool({"search", "x", "--server", "https://127.0.0.1:" + std::to_string(stranger.Port()), "--format",
                "/q?%s"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("fretwise-tool: Could not connect to 127.0.0.1:" +
                                std::to_string(stranger.Port()) + ": SSL certificate problem",
                            0),
              0u)
        << run.err;
    EXPECT_EQ(run.out, "");
}

// The same time-outs as the window: nothing waits for ever.
TEST_F(SearchToolTest, SearchGivesUpOnAHostThatDoesNotAnswerInTime)
{
    // The server takes the connection but sends no answer. The limit is set to one second to keep
    // the test short.
    TestServer stall({.kind = ServerKind::SearchHost, .answer = {}, .fault = ServerFault::Stall});
    ProcessResult run = Tool({"search", "x", "--server", "127.0.0.1", "--format", "/q", "--port",
                              std::to_string(stall.Port()), "--timeout", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "fretwise-tool: No answer from 127.0.0.1 for 1 seconds; the transfer was given up.\n");

    // A byte now and then is no answer either.
    TestServer slow({.kind = ServerKind::SearchHost,
                     .answer = std::string(4000, 'x'),
                     .fault = ServerFault::Trickle,
                     .trickleBytes = 1,
                     .pause = std::chrono::milliseconds(100)});
    // At one byte every 100 ms the 4000 bytes would need 400 seconds. A limit that started afresh
    // with each byte would not end this run, so the tool has to judge the amount received in the
    // period.
    run = Tool({"search", "x", "--server", "127.0.0.1", "--format", "/q", "--port",
                std::to_string(slow.Port()), "--timeout", "1"});
    EXPECT_EQ(run.exitCode, 1);
    // About ten bytes arrive in the second, but the exact number depends on timing, so only the
    // text around it is checked.
    EXPECT_EQ(run.err.rfind("fretwise-tool: 127.0.0.1 sent only ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(" bytes in 1 seconds; the transfer was given up."), std::string::npos) << run.err;

    UnansweredPort unanswered;
    ASSERT_NE(unanswered.Port(), 0);
    // Sets only --connect-timeout: waiting for the connection has its own limit, apart from
    // --timeout, which covers the answer.
    run = Tool({"search", "x", "--server", "127.0.0.1", "--format", "/q", "--port",
                std::to_string(unanswered.Port()), "--connect-timeout", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "fretwise-tool: Could not connect to 127.0.0.1: no answer within 1 seconds\n");
}

// An answer past the size limit is listed as far as it came, with a note.
TEST_F(SearchToolTest, SearchListsAnAnswerCutAtTheLimitWithANote)
{
    // The 5 MB of blanks put the second link past the 4 MB limit and leave the first well before
    // it, so exactly one entry should be left.
    std::string page =
        "<a href=/first.crd>first</a>" + std::string(5 * 1024 * 1024, ' ') + "<a href=/late.crd>late</a>";
    TestServer server({.kind = ServerKind::SearchHost, .answer = page});
    const ProcessResult run = Tool(
        {"search", "x", "--server", "127.0.0.1", "--format", "/q", "--port", std::to_string(server.Port())});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["entries"].size(), 1u);
    // The note goes to standard error, so standard output stays valid JSON, and a cut answer still
    // exits with 0.
    EXPECT_EQ(run.err, "fretwise-tool: The answer of 127.0.0.1 passed 4 MB and was cut there: the list shows "
                       "the results before the cut.\n");
}

// fetch: one result link by the window's rules, the file's bytes exactly as its body came.
class FetchToolTest : public SearchToolTest
{
protected:
    // Lies under the root of this test's own environment, so numbered names such as "wild-world
    // (2).crd" depend only on what the same test fetched before.
    std::filesystem::path Folder() const { return m_env.Root() / "songs"; }
    ProcessResult Fetch(const std::string& link, std::vector<std::string> more = {})
    {
        std::vector<std::string> args = {"fetch", link, "--folder", Folder().string()};
        args.insert(args.end(), more.begin(), more.end());
        return Tool(args);
    }
    // Maps a request path, with its leading slash, to the complete raw response, status line and
    // headers included. The map is moved into the handler, which is called after this function has
    // returned and so must own its data.
    static ServerOptions Files(std::map<std::string, std::string> files)
    {
        ServerOptions options{.kind = ServerKind::FileHost};
        options.respond = [files = std::move(files)](const std::string& request) {
            // Cuts out the text between the first two blanks. For "GET /old.crd HTTP/1.1" start is
            // 4 and the next blank is at 12, which gives the 8 characters "/old.crd".
            const std::size_t start = request.find(' ') + 1;
            const auto it = files.find(request.substr(start, request.find(' ', start) - start));
            return it != files.end() ? it->second : std::string("HTTP/1.1 404 Not Found\r\n\r\n");
        };
        return options;
    }
};

TEST_F(FetchToolTest, FetchSavesTheExactBodyOfAFileAndNeverReplacesOne)
{
    // Holds CR LF line ends, an empty line and runs of blanks, so any conversion or trimming on
    // the way to the disk shows in the byte comparison.
    const std::string song =
        "Wild World\r\n\r\nAm      D       G\r\nNow that I've lost everything to you\r\n";
    TestServer files(
        Files({{"/songs/wild-world.crd", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                             std::to_string(song.size()) + "\r\n\r\n" + song},
               {"/pre.html", "HTTP/1.1 200 OK\r\n\r\n<html><PRE>C G\r\n</PRE></html>"},
               {"/x\\/home/u/evil.crd", "HTTP/1.1 200 OK\r\n\r\nevil"}}));
    const std::string origin = "http://127.0.0.1:" + std::to_string(files.Port());
    ProcessResult run = Fetch(origin + "/songs/wild-world.crd");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, (Folder() / "wild-world.crd").string() + "\n");
    EXPECT_EQ(ReadFileBytes(Folder() / "wild-world.crd"), song);
    EXPECT_EQ(run.err, "");
    const std::string request = files.Requests().at(0);
    // The substring stops before the line feed but would keep a carriage return, so this also
    // demands a request line that ends in a bare line feed.
    EXPECT_EQ(request.substr(0, request.find('\n')), "GET /songs/wild-world.crd HTTP/1.1");

    run = Fetch(origin + "/songs/wild-world.crd");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The number goes before the extension, and the path printed is the name really used, not the
    // one in the link.
    EXPECT_EQ(run.out, (Folder() / "wild-world (2).crd").string() + "\n");
    EXPECT_EQ(ReadFileBytes(Folder() / "wild-world (2).crd"), song);

    run = Fetch(origin + "/pre.html");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Of an HTML page only the text inside PRE is saved, with one line feed added at its end.
    EXPECT_EQ(ReadFileBytes(Folder() / "pre.html"), "C G\r\n\n");

    run = Fetch(origin + "/x\\/home/u/evil.crd");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Only the part after the last slash becomes the file name. The backslash and the folders in
    // the link have no say in where the file goes.
    EXPECT_EQ(run.out, (Folder() / "evil.crd").string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(m_env.Root() / "home" / "u"));
}

TEST_F(FetchToolTest, FetchFollowsARedirectAndFailsWithTheWindowsMessages)
{
    TestServer files(Files({{"/old.crd", "HTTP/1.1 301 Moved\r\nLocation: /new/song.crd\r\n\r\n"},
                            {"/new/song.crd", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nC G"},
                            {"/loop.crd", "HTTP/1.1 302 Found\r\nLocation: /loop.crd\r\n\r\n"},
                            {"/short.crd", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nC G"}}));
    const std::string host = "127.0.0.1:" + std::to_string(files.Port());
    ProcessResult run = Fetch("http://" + host + "/old.crd");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The file is named after the address the redirect led to, not after the link that was asked
    // for.
    EXPECT_EQ(run.out, (Folder() / "song.crd").string() + "\n");
    EXPECT_EQ(ReadFileBytes(Folder() / "song.crd"), "C G");

    // The short file sends 3 bytes where its header promises 10, and the loop redirects to itself
    // until the limit of 5 is passed. Each message names the host with its port.
    const std::pair<std::string, std::string> failures[] = {
        {"/missing.crd", "missing.crd could not be downloaded from " + host +
                             ". The server answered: HTTP/1.1 404 "
                             "Not Found"},
        {"/short.crd",
         "The download of short.crd from " + host + " ended after 3 of 10 bytes; nothing was saved."},
        {"/loop.crd", "loop.crd was moved on by " + host + " more than 5 times; nothing was saved."},
    };
    for (const auto& [path, message] : failures) {
        run = Fetch("http://" + host + path);
        EXPECT_EQ(run.exitCode, 1) << path;
        EXPECT_EQ(run.err, "fretwise-tool: " + message + "\n");
        EXPECT_EQ(run.out, "");
    }
    // An unknown scheme is a failed fetch with exit code 1, not a usage error: the command line
    // itself is well formed.
    run = Fetch("gopher://" + host + "/x.crd");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "fretwise-tool: Unsupported protocol: gopher://" + host + "/x.crd\n");
    run = Fetch("http://127.0.0.1:" + std::to_string(RefusedPort()) + "/x.crd");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("connection refused"), std::string::npos) << run.err;
    // Only the one good download is in the folder.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(Folder()), std::filesystem::directory_iterator()),
        1);

    // The rows are no link, two links and an unknown option. The size is printed on failure
    // because the first row has no args[1]; sizes 1, 3 and 4 tell the rows apart.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"fetch"}, {"fetch", "a", "b"}, {"fetch", "http://h.invalid/x.crd", "--colour", "red"}}) {
        run = Tool(args);
        EXPECT_EQ(run.exitCode, 2) << args.size();
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(FetchToolTest, FetchTakesHttpsAndFtpLinks)
{
    TestCertificates certificates(m_env.Root() / "tls");
    m_env.Set("FRETWISE_EXTRA_CA_FILE", certificates.CaFile().string());
    TestServer backend(Files({{"/tune.crd", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                            "5\r\nG D\r\n\r\n0\r\n\r\n"}}));
    TlsFront secure(certificates, "loopback", backend.Port());
    ProcessResult run = Fetch("https://127.0.0.1:" + std::to_string(secure.Port()) + "/tune.crd");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The chunk holds 5 bytes, "G D" with CR LF, and the chunk of size 0 ends the body. The sizes
    // and line ends that frame the chunks must not reach the file.
    EXPECT_EQ(ReadFileBytes(Folder() / "tune.crd"), "G D\r\n");

    TlsFront stranger(certificates, "untrusted", backend.Port());
    run = Fetch("https://127.0.0.1:" + std::to_string(stranger.Port()) + "/tune.crd");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("certificate"), std::string::npos) << run.err;

    WriteFileBytes(m_env.Root() / "ftp" / "pub" / "tune.crd", "Em C\r\nover ftp\r\n");
    LoopbackFtpServer ftp(m_env.Root() / "ftp");
    run = Fetch("ftp://127.0.0.1:" + std::to_string(ftp.Port()) + "/pub/tune.crd");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The number is 2 because the HTTPS fetch saved the same name earlier. The refused certificate
    // in between left no file that would have taken it.
    EXPECT_EQ(run.out, (Folder() / "tune (2).crd").string() + "\n");
    EXPECT_EQ(ReadFileBytes(Folder() / "tune (2).crd"), "Em C\r\nover ftp\r\n");
    run = Fetch("ftp://127.0.0.1:" + std::to_string(ftp.Port()) + "/pub/missing.crd");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("fretwise-tool: Cannot find file", 0), 0u) << run.err;
    // Has to come after the failed fetches, since it checks that neither they nor the good ones
    // left a .part file in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}

#endif

} // namespace
} // namespace fw::test
