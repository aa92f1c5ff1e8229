// The query line, percent decoding, file names, link normalisation and link parts.
#include "reference_search.h"
#include "search/logic/connection_state.h"
#include "search/logic/link_text.h"
#include "search/logic/search_query.h"

#include <gtest/gtest.h>
#include <string>

namespace fw {
namespace {

struct QueryCase
{
    const char* text;
    const char* format;
    const char* request;
};

TEST(SearchQuery, TheRequestLineCarriesTheWordsOnceAndTheFormatAsItStands)
{
    // Each space becomes its own plus sign, so two spaces give two. Empty text is replaced by
    // Life. In the format a doubled percent sign is taken as a pair first and gives one, which is
    // why the s after it in "/%%s/%s" is plain text and the words go to the later place. Unknown
    // escapes and a percent sign at the end stay.
    const QueryCase cases[] = {
        {"let it be", "/search?song=%s", "GET /search?song=let+it+be\n"},
        {"two  spaces", "/s?q=%s", "GET /s?q=two++spaces\n"},
        {"", "/s?q=%s", "GET /s?q=Life\n"},
        {"a&b=c%20", "/s?q=%s", "GET /s?q=a&b=c%20\n"}, // nothing but spaces is changed
        {"x", "/no/words", "GET /no/words\n"},
        {"x", "/100%%/%s/%s", "GET /100%/x/%s\n"}, // only the first "%s" takes the words
        {"x", "/%%s/%s", "GET /%s/x\n"},
        {"x", "/%d/%s%", "GET /%d/x%\n"},
    };
    for (const QueryCase& c : cases)
        EXPECT_EQ(BuildQueryRequest(c.text, c.format), c.request) << c.text << " | " << c.format;
}

TEST(SearchQuery, AnAnswerIsTakenWithEveryLineFeedMadeCrLf)
{
    // A CR goes before each line feed without a look at what precedes it, so an existing CR LF
    // gains a second CR, and a CR on its own stays.
    EXPECT_EQ(ToCrLf("a\nb\r\nc\r"), "a\r\nb\r\r\nc\r");
    EXPECT_EQ(ToCrLf(""), "");
}

struct DecodeCase
{
    std::string text;
    std::string decoded;
};

TEST(PercentDecode, DecodesEveryEscapeInRepeatedPassesByItsOwnDigitRule)
{
    // A pass takes the first escape and replaces all its copies, then starts again: "%2541"
    // becomes "%41", then "A". Decoding stops as soon as the first percent sign has fewer than two
    // characters after it. The expected "\x15" and "41" are two literals because a hex escape
    // would swallow the digits that follow. For the bytes C3 A9 the codes are -61 and -87: 16 *
    // -109 - 135 = -1879, which is 169 = 0xA9 modulo 256.
    const DecodeCase cases[] = {
        {"a%20b.crd", "a b.crd"},
        {"%41 and %41 and %42", "A and A and B"},
        {"%2541", "A"}, // the "%" a pass makes is decoded by the next one
        {"%252541", "A"},
        {"%00gone", "gone"}, // a zero value leaves nothing
        {"%e9", "\xE9"},     // lower-case letters count 32 higher: 16 * 46 + 9 = 745 = 0xE9 + 512
        {"%ff", "\x1F"},     // 16 * 47 + 47 = 799 = 0x1F + 768
        {"%%41", "T1"},      // "%4" after the first "%": 16 * -11 + 4 = -172 = 84 = "T"
        {"%2%41", "\x15"
                  "41"},                       // X is "2%": 32 - 11 = 21
        {std::string("%\xC3\xA9", 3), "\xA9"}, // bytes above 127 count as negative codes
        {"tail%", "tail%"},                    // fewer than two characters after the first "%": stays
        {"tail%4", "tail%4"},
        {"%4", "%4"},
        {"%41%4", "A%4"},
        {"no escapes", "no escapes"},
        {"", ""},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(PercentDecode(c.text), c.decoded) << c.text;
        EXPECT_EQ(reference::PercentDecode(c.text), c.decoded) << c.text;
    }
}

TEST(PercentDecode, GivesWhatWholePassesGiveOnTextsThatNeedManyPasses)
{
    // The one percent sign eats a single "25" in each pass, so 3000 pairs need 3000 passes. At the
    // end it stands alone and stays, or meets "41" and gives "A".
    std::string chain = "%";
    for (int i = 0; i < 3000; ++i)
        chain += "25";
    EXPECT_EQ(PercentDecode(chain), "%");
    EXPECT_EQ(PercentDecode(chain + "41"), "A");

    std::string mixed;
    for (int i = 0; i < 400; ++i)
        mixed += "%25" + std::to_string(40 + i % 60) + "%" + std::string(1, static_cast<char>('0' + i % 10)) +
                 "x%%";
    EXPECT_EQ(PercentDecode(mixed), reference::PercentDecode(mixed));

    // A few passes over a long text, and a chain that needs one pass per escape: the decoder
    // visits only the escapes of each pass, so neither takes quadratic time.
    std::string many(200000, 'a');
    // Every fourth byte starts an escape. The first pass leaves "%a%a" and so on; the second reads
    // "%a%" as 16 * 42 - 11 = 661, which is 149 modulo 256, and no percent sign is left to decode.
    for (std::size_t i = 0; i + 3 <= many.size(); i += 4)
        many.replace(i, 3, "%25");
    EXPECT_EQ(PercentDecode(many), reference::PercentDecode(many));
    std::string longChain = "%";
    // The reference is not asked here: it copies the whole remaining text in each of the 200000
    // passes, which is the quadratic cost that the decoder must not have.
    for (int i = 0; i < 200000; ++i)
        longChain += "25";
    EXPECT_EQ(PercentDecode(longChain + "41!"), "A!");
}

TEST(FileNameOf, IsTheLastComponentOfEitherKindOfPath)
{
    EXPECT_EQ(FileNameOf("http://h.example/dir/song.crd"), "song.crd");
    EXPECT_EQ(FileNameOf("C:\\songs\\a/b\\tune.txt"), "tune.txt");
    EXPECT_EQ(FileNameOf("dir\\x/y.txt"), "x/y.txt"); // a backslash wins over later slashes
    EXPECT_EQ(FileNameOf("plain.pro"), "plain.pro");
    EXPECT_EQ(FileNameOf("http://h.example/dir/"), "");
    EXPECT_EQ(FileNameOf(""), "");
}

struct NormaliseCase
{
    const char* link;
    const char* server;
    const char* normalised;
    const char* scheme;
};

TEST(NormaliseLink, GivesEveryLinkASchemeAndStripsWhatStandsBeforeTheRealLink)
{
    // The fields are filled by position, so their order matters. The first host makes the "&id="
    // part go when the server contains it; the second is replaced by the third in the archive row.
    const LinkHosts hosts{"songsearch.example", "chords.archive.example", "print.chords.archive.example"};
    // Without a scheme, a link that begins with ftp gets ftp and the www one http. A second http
    // counts as the real link when a colon, plain or escaped, and slashes follow it, so httpbin
    // and the folder named http cut nothing, and neither does an inner ftp link. In "%3a" the
    // letter counts 42: 16 * 3 + 42 = 90 = 0x5A. A link that starts with two slashes stays as it
    // is, with an empty scheme.
    const NormaliseCase cases[] = {
        {"www.songs.example/a.txt", "s.example", "http://www.songs.example/a.txt", "http"},
        {"ftp.example.org/pub/tune.txt", "s.example", "ftp://ftp.example.org/pub/tune.txt", "ftp"},
        {"ftp://ftp.example.org/pub/tune.txt", "s.example", "ftp://ftp.example.org/pub/tune.txt", "ftp"},
        {"http://httpbin.example/x.txt", "s.example", "http://httpbin.example/x.txt", "http"},
        {"http://r.example/go?u=http://y.example/a.txt", "s.example", "http://y.example/a.txt", "http"},
        {"http://r.example/go?u=http%3A%2F%2Fy.example%2Fa.txt", "s.example", "http://y.example/a.txt",
         "http"},
        {"http://r.example/go?u=http%3a//y.example/a.txt", "s.example",
         "http"
         "\x5A"
         "//y.example/a.txt",
         "http"}, // the cut takes "%3a", the decoding does not: "a" is no digit here
        {"http://a.example/http/b.txt", "s.example", "http://a.example/http/b.txt", "http"},
        {"http://a.example/x?to=ftp://b.example/c.txt", "s.example",
         "http://a.example/x?to=ftp://b.example/c.txt", "http"},
        {"http://h.example/songs/a%20b.crd", "s.example", "http://h.example/songs/a b.crd", "http"},
        {"HTTP://h.example/A.TXT", "s.example", "HTTP://h.example/A.TXT", "HTTP"},
        {"http://songsearch.example/get?f=a.txt&id=77", "www.songsearch.example",
         "http://songsearch.example/get?f=a.txt", "http"},
        {"http://other.example/get?f=a.txt&id=77", "s.example", "http://other.example/get?f=a.txt&id=77",
         "http"},
        {"http://chords.archive.example/QWERTY/get?songid=5", "a.QWERTY.example",
         "http://print.chords.archive.example/QWERTY/get?songid=5?print=1", "http"},
        {"//x.example/a.txt", "s.example", "//x.example/a.txt", ""},
    };
    for (const NormaliseCase& c : cases) {
        const NormalisedLink result = NormaliseLink(c.link, c.server, hosts);
        EXPECT_EQ(result.link, c.normalised) << c.link;
        EXPECT_EQ(result.scheme, c.scheme) << c.link;
    }
}

TEST(NormaliseLink, EmptyHostSettingsRewriteNothing)
{
    // An empty string is found in any string, so an empty setting must count as no match, or
    // "&id=3" would be cut here. The print suffix still comes, because it hangs on QWERTY in the
    // link and not on a host setting.
    const NormalisedLink result = NormaliseLink("http://a.example/QWERTY&id=3", "", LinkHosts{});
    EXPECT_EQ(result.link, "http://a.example/QWERTY&id=3?print=1");
}

TEST(SplitLink, GivesSchemeHostAndPathWithItsSlash)
{
    LinkParts parts = SplitLink("http://h.example/dir/song.crd");
    EXPECT_EQ(parts.scheme, "http");
    EXPECT_EQ(parts.host, "h.example");
    EXPECT_EQ(parts.path, "/dir/song.crd");

    parts = SplitLink("ftp://ftp.example.org/pub/tune.txt");
    EXPECT_EQ(parts.scheme, "ftp");
    EXPECT_EQ(parts.host, "ftp.example.org");
    EXPECT_EQ(parts.path, "/pub/tune.txt");

    // The host ends at the slash after it. Without that slash the host is empty and its name lands
    // in path, so a caller can't take a missing host for a missing link.
    parts = SplitLink("http://hostonly.example");
    EXPECT_EQ(parts.host, "");
    EXPECT_EQ(parts.path, "hostonly.example");

    parts = SplitLink("http://h.example/");
    EXPECT_EQ(parts.host, "h.example");
    EXPECT_EQ(parts.path, "/");
}

TEST(ConnectionState, EveryStateHasItsTitleTextAndItsCaption)
{
    struct Case
    {
        int state;
        const char* text;
        const char* caption;
    };
    // Query states name the first host, file states the second, and the rest no host at all. 3 and
    // -1 belong to no state and must still give a text.
    const Case cases[] = {
        {CONN_OFFLINE, "Off-Line", "Off-Line"},
        {CONN_CONNECTING_QUERY, "Connecting to query host", "Connecting to query host q.example"},
        {CONN_CONNECTED_QUERY, "Connected to query host", "Connected to query host q.example"},
        {CONN_AWAITING_QUERY, "Awaiting query response", "Awaiting query response from q.example"},
        {CONN_RECEIVING_QUERY, "Receiving query response", "Receiving query response from q.example"},
        {CONN_CONNECTING_FILE, "Connecting to file host", "Connecting to file host f.example"},
        {CONN_CONNECTED_FILE, "Connected to file host", "Connected to file host f.example"},
        {CONN_AWAITING_FILE, "Awaiting file", "Awaiting file from f.example"},
        {CONN_RECEIVING_FILE, "Receiving file", "Receiving file from f.example"},
        {CONN_CLOSING, "Closing connection", "Closing connection"},
        {3, "Unknown", "Unknown"},
        {-1, "Unknown", "Unknown"},
    };
    for (const Case& c : cases) {
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(GetConnectionStateText(c.state), c.text) << c.state;
        EXPECT_EQ(GetStateCaption(c.state, "q.example", "f.example"), c.caption) << c.state;
    }
}

TEST(ServerAddress, ABareHostIsPlainHttpAndALinksBeginningKeepsItsSchemeAndPort)
{
    struct Case
    {
        const char* server;
        const char* scheme;
        const char* host;
        unsigned port;
        const char* origin;
    };
    // Port 0 means that no usable port was given: 99999 is above 65535, so it gives 0, while the
    // origin keeps it as written. The scheme is put in lower case but the host keeps its capitals,
    // and a path is dropped. Brackets leave the host and return in the origin; a bare "::1" is all
    // host, its last colon starting no port.
    const Case cases[] = {
        {"chords.example", "http", "chords.example", 0, "http://chords.example"},
        {"HTTPS://Chords.example:8443/ignored/path", "https", "Chords.example", 8443,
         "https://Chords.example:8443"},
        {"http://127.0.0.1:8080", "http", "127.0.0.1", 8080, "http://127.0.0.1:8080"},
        {"https://[::1]:443", "https", "::1", 443, "https://[::1]:443"},
        {"::1", "http", "::1", 0, "http://::1"},
        {"h.example:99999", "http", "h.example", 0, "http://h.example:99999"},
        {"", "http", "", 0, "http://"},
    };
    for (const Case& c : cases) {
        const ServerAddress address = ParseServerAddress(c.server);
        EXPECT_EQ(address.scheme, c.scheme) << c.server;
        EXPECT_EQ(address.endpoint.host, c.host) << c.server;
        EXPECT_EQ(address.endpoint.port, c.port) << c.server;
        EXPECT_EQ(address.Origin(), c.origin) << c.server;
    }
    EXPECT_TRUE(ParseServerAddress("https://x.example").Secure());
    EXPECT_FALSE(ParseServerAddress("x.example").Secure());
}

} // namespace
} // namespace fw
