// Answers of search and file hosts: status line, headers, body and framing, read whole or as
// their bytes arrive; and what becomes of them once their transfer has ended.
#include "search/logic/http_answer.h"
#include "search/logic/transfer_outcome.h"

#include <gtest/gtest.h>
#include <string>

namespace fw {
namespace {

// Each row runs twice, once whole and once split at every byte, so it also proves that the result
// does not depend on where the network cuts the stream. complete and malformed are separate flags,
// since a body that merely stops short is neither.
struct AnswerCase
{
    const char* what;
    std::string raw;
    int status;
    std::string body;
    bool complete;
    bool malformed = false;
};

TEST(HttpAnswer, TheBodyComesOutAsSentOrDecodedWithWhatItsFramingSays)
{
    // The 10 of the first row counts line ends too: 6 bytes for the first line, 4 for the second.
    // In the chunked row, size 2 announces a CR LF that is data; the CR LF after it closes the
    // chunk. Just finished chunks reach the body: two bytes of a chunk of 5 are left out, and abcd
    // under a size of 3 adds nothing. A body ended by the close is not complete, as nothing in the
    // answer tells its end.
    const AnswerCase cases[] = {
        {"a length, CR LF line ends kept", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nAm F\r\nC G\n", 200,
         "Am F\r\nC G\n", true},
        {"bytes past the length belong to no answer", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef",
         200, "abc", true},
        {"fewer bytes than the length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", 200, "abc",
         false},
        {"ended by the close", "HTTP/1.0 200 OK\nServer: x\n\nline\n\nnext\n", 200, "line\n\nnext\n", false},
        {"no status line: all body", "<html><a href=x.crd>x</a>\n", 0, "<html><a href=x.crd>x</a>\n", false},
        {"chunked, with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=1\r\nAm F\r\n2\r\n\r\n\r\n0\r\nX: "
         "y\r\n\r\n",
         200, "Am F\r\n", true},
        {"chunked without its last chunk",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n5\r\nde", 200, "abc", false},
        {"a broken chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n", 200, "",
         false, true},
        {"chunk data without its line end",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcd\r\n", 200, "", false, true},
        {"an interim answer is skipped",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", 404, "gone",
         true},
        {"no body for 204", "HTTP/1.1 204 No Content\r\n\r\n", 204, "", true},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\nabc", 200, "abc", false,
         true},
        {"head not ended yet", "HTTP/1.1 200 OK\r\nContent-Le", 0, "", false},
    };
    for (const AnswerCase& c : cases) {
        const HttpAnswer whole = ParseHttpAnswer(c.raw);
        EXPECT_EQ(whole.statusCode, c.status) << c.what;
        EXPECT_EQ(whole.body, c.body) << c.what;
        EXPECT_EQ(whole.framedComplete, c.complete) << c.what;
        EXPECT_EQ(whole.malformed, c.malformed) << c.what;
        // Byte by byte, as a slow host sends it, the same comes out.
        HttpAnswerReader reader;
        // Single bytes put a cut between CR and LF and inside lengths and chunk sizes. The view
        // points at the loop's own copy of the byte, gone after the iteration, so the reader has
        // to keep the byte and not the view.
        for (char byte : c.raw)
            reader.Append(std::string_view(&byte, 1));
        EXPECT_EQ(reader.Answer().body, c.body) << c.what << ", byte by byte";
        EXPECT_EQ(reader.Complete(), c.complete) << c.what << ", byte by byte";
        // Counts what arrived, not what was used: with a length of 3 and abcdef sent, the body has
        // 3 bytes but the head and the surplus are counted too.
        EXPECT_EQ(reader.BytesReceived(), c.raw.size()) << c.what;
    }
}

TEST(HttpAnswer, TheStatusLineAndHeadersAreKeptAsWritten)
{
    // The name is sent in lower case and asked for with a capital, and the value has blanks on
    // both sides: lookup must ignore case and drop the outer blanks. An absent header gives an
    // empty string.
    const HttpAnswer answer =
        ParseHttpAnswer("HTTP/1.1 302 Found\r\nlocation:  http://h.example/a.crd \r\nX-Other: 1\r\n\r\n");
    EXPECT_TRUE(answer.hasStatusLine);
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 302 Found");
    EXPECT_EQ(answer.Header("Location"), "http://h.example/a.crd");
    EXPECT_EQ(answer.Header("x-other"), "1");
    EXPECT_EQ(answer.Header("Missing"), "");
    EXPECT_FALSE(answer.Success());
}

TEST(HttpAnswer, ARedirectIsAMovedStatusWithALocation)
{
    // It takes both a moved status and a Location: 302 without one fails, and so does 304 with
    // one. The last two rows hold 302 in their text, so the status must come from the status line
    // and not from a search.
    const std::pair<std::string, bool> cases[] = {
        {"HTTP/1.1 302 Found\r\nLocation: /a.crd\r\n\r\n", true},
        {"HTTP/1.1 301 Moved\r\nLocation: /a.crd\r\n\r\n", true},
        {"HTTP/1.1 303 See Other\r\nLocation: /a.crd\r\n\r\n", true},
        {"HTTP/1.1 307 Temporary\r\nLocation: /a.crd\r\n\r\n", true},
        {"HTTP/1.1 308 Permanent\r\nLocation: /a.crd\r\n\r\n", true},
        {"HTTP/1.1 302 Found\r\n\r\n<a href=x.crd>x</a>", false},
        {"HTTP/1.1 304 Not Modified\r\nLocation: /a.crd\r\n\r\n", false},
        {"HTTP/1.1 200 OK\r\n\r\nRoom 302 is where we played", false},
        {"<p>Call 555 302 1234</p>", false},
    };
    for (const auto& [raw, redirect] : cases)
        EXPECT_EQ(IsRedirect(ParseHttpAnswer(raw)), redirect) << raw;
}

TEST(HttpAnswer, ALocationIsResolvedAgainstTheLinkThatAnswered)
{
    // A plain name replaces the last component of /songs/a.crd, a leading slash replaces the whole
    // path and keeps the port, and a double slash keeps just the scheme, so port 8080 is gone.
    const std::tuple<const char*, const char*> cases[] = {
        {"https://other.example/b.crd", "https://other.example/b.crd"},
        {"/moved/b.crd", "http://h.example:8080/moved/b.crd"},
        {"b.crd", "http://h.example:8080/songs/b.crd"},
        {"//cdn.example/b.crd", "http://cdn.example/b.crd"},
        {"  /x.crd ", "http://h.example:8080/x.crd"},
    };
    for (const auto& [location, link] : cases)
        EXPECT_EQ(ResolveLocation(location, "http", "h.example:8080", "/songs/a.crd"), link) << location;
}

const FileTarget kTarget{"http", "files.example", "/songs/wild-world.crd"};

// end tells how the transfer finished, which the bytes alone can't always show; hops is the number
// of redirects already followed. The messages take their file and host names from kTarget.
FileVerdict Judge(const std::string& raw, AnswerEnd end = {}, int hops = 0)
{
    return JudgeFileAnswer(ParseHttpAnswer(raw), end, kTarget, hops, "search.example", "USA");
}

TEST(FileVerdict, OnlyAWholeSuccessfulAnswerIsSavedAndThenAsSent)
{
    FileVerdict verdict = Judge("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nC G\r\nAm\n");
    EXPECT_EQ(verdict.kind, FileVerdict::Kind::Save);
    EXPECT_EQ(verdict.bytes, "C G\r\nAm\n");
    // With no length, no chunks and no flag in end, the close counts as the proper end. Of a page
    // with preformatted text just that text is kept, with a line feed added, so this body is not
    // stored as sent.
    verdict = Judge("HTTP/1.1 200 OK\r\n\r\n<html><PRE>C G</PRE></html>");
    EXPECT_EQ(verdict.bytes, "C G\n");
    verdict = Judge("Am F\r\n"); // no status line, ended by the close
    EXPECT_EQ(verdict.kind, FileVerdict::Kind::Save);
    EXPECT_EQ(verdict.bytes, "Am F\r\n");

    // A length or chunks show by themselves that bytes are lacking, so those rows leave end empty;
    // a body ended by the close needs brokenOff or cutAtLimit to be told from a whole one. The
    // last row is a valid redirect, but hops has already reached kMaxRedirects, so it fails
    // instead of being followed.
    const std::pair<FileVerdict, std::string> failures[] = {
        {Judge("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone"),
         "wild-world.crd could not be downloaded from files.example. The server answered: HTTP/1.1 404 Not "
         "Found"},
        {Judge("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"),
         "The download of wild-world.crd from files.example ended after 3 of 100 bytes; nothing was saved."},
        {Judge("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"),
         "The download of wild-world.crd from files.example broke off after 3 bytes; nothing was saved."},
        {Judge("HTTP/1.1 200 OK\r\n\r\nabcd", {.brokenOff = true}),
         "The download of wild-world.crd from files.example broke off after 4 bytes; nothing was saved."},
        {Judge("HTTP/1.1 200 OK\r\n\r\nxxxx", {.cutAtLimit = true}),
         "wild-world.crd from files.example is larger than 4 MB and was not saved."},
        {Judge("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nq\r\n"),
         "The answer of files.example for wild-world.crd is not a valid HTTP answer; nothing was saved."},
        {Judge("HTTP/1.1 302 Found\r\nLocation: /b.crd\r\n\r\n", {}, kMaxRedirects),
         "wild-world.crd was moved on by files.example more than 5 times; nothing was saved."},
    };
    for (const auto& [failure, message] : failures) {
        EXPECT_EQ(failure.kind, FileVerdict::Kind::Fail) << message;
        EXPECT_EQ(failure.message, message);
    }
}

TEST(FileVerdict, ARedirectListsItsPageWithTheLocationAndFetchesTheLocation)
{
    FileVerdict verdict =
        Judge("HTTP/1.1 302 Found\r\nLocation: /moved/zulu.crd\r\n\r\n"
              "<a href=http://files.example/moved/a.txt>first</a><a href=/help.html>help</a>");
    ASSERT_EQ(verdict.kind, FileVerdict::Kind::Redirect);
    EXPECT_EQ(verdict.page.entries,
              (std::vector<SearchResult>{{"ZULU.CRD (zulu.crd)", "http://files.example/moved/zulu.crd"},
                                         {"FIRST (a.txt)", "http://files.example/moved/a.txt"}}));
    ASSERT_TRUE(verdict.next);
    EXPECT_EQ(verdict.next->link, "http://files.example/moved/zulu.crd");

    // A Location the body lists already is listed once; a Location that names no chord file
    // leaves the choice to the list: its last entry.
    verdict = Judge("HTTP/1.1 301 Moved\r\nLocation: http://files.example/x.crd\r\n\r\n"
                    "<a href=http://files.example/x.crd>x</a>");
    EXPECT_EQ(verdict.page.entries.size(), 1u);
    // Beta stands first in the body, yet b.crd is fetched: "last" is not page order here, but fits
    // an order by title, where alpha comes before Beta.
    verdict = Judge("HTTP/1.1 302 Found\r\nLocation: http://files.example/search?q=b\r\n\r\n"
                    "<a href=http://f.example/b.crd>Beta</a><a href=http://f.example/a.crd>alpha</a>");
    ASSERT_TRUE(verdict.next);
    EXPECT_EQ(verdict.next->link, "http://f.example/b.crd");
    // With no chord file in Location or body the verdict is still Redirect, but next is empty, so
    // whoever follows it must test next first.
    verdict = Judge("HTTP/1.1 302 Found\r\nLocation: http://files.example/search?q=b\r\n\r\n");
    EXPECT_EQ(verdict.kind, FileVerdict::Kind::Redirect);
    EXPECT_FALSE(verdict.next);
}

TEST(QueryVerdict, AnErrorStatusIsToldAndACutPageIsListedWithANote)
{
    QueryVerdict verdict = JudgeQueryAnswer(ParseHttpAnswer("HTTP/1.1 500 Oops\r\n\r\nx"), {}, "s.example");
    EXPECT_EQ(verdict.failure, "The search site s.example answered: HTTP/1.1 500 Oops");
    // A query page cut at the limit is still listed, with cutNote set, whereas a file cut there is
    // refused. No status line is needed, and the line feed comes out as CR LF.
    verdict = JudgeQueryAnswer(ParseHttpAnswer("<a href=a.txt>a</a>\n"), {.cutAtLimit = true}, "s.example");
    EXPECT_FALSE(verdict.failure);
    EXPECT_EQ(verdict.page, "<a href=a.txt>a</a>\r\n");
    EXPECT_EQ(verdict.cutNote,
              "The answer of s.example passed 4 MB and was cut there: the list shows the results "
              "before the cut.");
}

TEST(FormatMessage, FillsEachPlaceholderInTurn)
{
    // Arguments fill the placeholders from left to right. Too few leave the remaining placeholders
    // as text, and surplus ones are dropped.
    EXPECT_EQ(FormatMessage("%s of %s", {"1", "2"}), "1 of 2");
    EXPECT_EQ(FormatMessage("%s and %s", {"only"}), "only and %s");
    EXPECT_EQ(FormatMessage("100%", {"x"}), "100%");
}

} // namespace
} // namespace fw
