// The result-page parser: its rules case by case, real pages of different shapes, and the plain
// implementation of the same rules as a judge.
#include "reference_search.h"
#include "search/logic/result_page.h"
#include "search_fixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fw {
namespace {

using Entries = std::vector<SearchResult>;

// page, server and redirect go into the parser; entries and extensionRule are what must come out.
// what just labels a failure.
struct PageCase
{
    const char* what;
    std::string page;
    std::string server;
    bool redirect;
    Entries entries;
    bool extensionRule;
};

// The country matters for servers with QWERTY in their name; the other rows can leave it at the
// default.
ResultPage Parse(const PageCase& c, const std::string& country = "USA")
{
    return ParseResultPage(c.page, c.server, country, c.redirect);
}

TEST(ParseResultPage, ListsTheLinksThatTheRulesAccept)
{
    const std::string s = "songs.example";
    // A title is the anchor's text in upper case with the file name in brackets, and is decoded,
    // while the link keeps its escapes. A link runs from the "=" to the ">", so later attributes
    // stay in it, and the trim takes a quote just at the ends. The trim drops a slash but not a
    // backslash, hence "songs.txt/" is listed and "songs.txt\" is not. The name in brackets is cut
    // at the last backslash if there is one, but the extension is looked for after the last
    // separator of either kind.
    const PageCase cases[] = {
        {"a relative link is put on the server, its title decoded",
         "<a href=\"/songs/a%20b.crd\">Song</a>",
         s,
         false,
         {{"SONG (a b.crd)", "http://songs.example/songs/a%20b.crd"}},
         true},
        {"an absolute link stays",
         "<A HREF=http://f.example/x.txt>X</A>",
         s,
         false,
         {{"X (x.txt)", "http://f.example/x.txt"}},
         true},
        {"every extension, .pro also inside .chopro",
         "<a href=a.txt>1</a><a href=b.crd>2</a><a href=c.pro>3</a><a href=d.chopro>4</a>",
         s,
         false,
         {{"1 (a.txt)", "http://songs.example/a.txt"},
          {"2 (b.crd)", "http://songs.example/b.crd"},
          {"3 (c.pro)", "http://songs.example/c.pro"},
          {"4 (d.chopro)", "http://songs.example/d.chopro"}},
         true},
        {"extensions in capitals are refused",
         "<a href=A.TXT>1</a><a href=B.CRD>2</a><a href=c.Txt>3</a>",
         s,
         false,
         {},
         false},
        {"a link that is only an extension loses its dot to the trim",
         "<a href=\".crd\">x</a>",
         s,
         false,
         {},
         false},
        {"an extension anywhere counts",
         "<a href=\"/get.crd?id=4\">Q</a>",
         s,
         false,
         {{"Q (get.crd?id=4)", "http://songs.example/get.crd?id=4"}},
         true},
        {"a link of three characters or fewer is never accepted",
         "<a href=\"a//\">x.txt</a>",
         s,
         false,
         {},
         false},
        {"<A/> ends the text before </A>",
         "<A HREF=a.txt>One<A/>Two</A>",
         s,
         false,
         {{"ONE (a.txt)", "http://songs.example/a.txt"}},
         true},
        {"<A/> right at the text's start does not",
         "<A HREF=a.txt><A/>Two</A>",
         s,
         false,
         {{"<A/>TWO (a.txt)", "http://songs.example/a.txt"}},
         true},
        {"without </A> the text is empty",
         "<A HREF=a.txt>One<A/>",
         s,
         false,
         {{" (a.txt)", "http://songs.example/a.txt"}},
         true},
        {"attributes inside the tag stay with the link",
         "<a href=\"x.txt\" target=_blank>T</a>",
         s,
         false,
         {{"T (x.txt\" target=_blank)", "http://songs.example/x.txt\" target=_blank"}},
         true},
        {"a link ending in a separator names no file", "<a href=songs.txt\\>T</a>", s, false, {}, false},
        {"an extension in a folder's name does not count",
         "<a href=/tabs.crd/readme>T</a><a href=/a.crd\\/home/u/.config/autostart/x.desktop>D</a>",
         s,
         false,
         {},
         false},
        {"nor one before a separator that decoding makes",
         "<a href=/a.crd%2Fx.sh>T</a><a href=/b.txt%5Cy.desktop>U</a>",
         s,
         false,
         {},
         false},
        {"the name after the last separator of either kind counts",
         "<a href=\"/x\\/home/u/evil.crd\">E</a><a href=\"/x\\../../up.txt\">U</a>",
         s,
         false,
         {{"E (/home/u/evil.crd)", "http://songs.example/x\\/home/u/evil.crd"},
          {"U (../../up.txt)", "http://songs.example/x\\../../up.txt"}},
         true},
        {"the trim takes a trailing slash",
         "<a href=\"/songs.txt/\">T</a>",
         s,
         false,
         {{"T (songs.txt)", "http://songs.example/songs.txt"}},
         true},
        {"blanks and quotes go at both ends",
         "<a href = ' \"/dir/a.txt\" ' >T</a>",
         s,
         false,
         {{"T (a.txt)", "http://songs.example/dir/a.txt"}},
         true},
        {"an anchor without HREF takes the next one's",
         "<a href=a.txt>1</a><a name=x>2</a><a href=b.txt>3</a>",
         s,
         false,
         {{"1 (a.txt)", "http://songs.example/a.txt"}, {"3 (b.txt)", "http://songs.example/b.txt"}},
         true},
        {"no HREF after an anchor ends the scan",
         "<a href=a.txt>1</a><a name=x>2</a>",
         s,
         false,
         {{"1 (a.txt)", "http://songs.example/a.txt"}},
         true},
        {"no anchors, no entries", "<p>nothing here</p>", s, false, {}, false},
        {"a relative link lies on the server's own scheme and host",
         "<a href=/songs/a.crd>A</a>",
         "https://secure.example:8443",
         false,
         {{"A (a.crd)", "https://secure.example:8443/songs/a.crd"}},
         true},
        {"an anchor without > has an empty link, which names no file",
         "<a href=a.txt",
         "x.txt.example",
         false,
         {},
         false},
    };
    for (const PageCase& c : cases) {
        const ResultPage page = Parse(c);
        EXPECT_EQ(page.entries, c.entries) << c.what;
        EXPECT_EQ(page.extensionRuleAdded, c.extensionRule) << c.what;
        // Holds the reference to the same written list, so that it can serve as the judge in the
        // spliced pages below.
        EXPECT_EQ(reference::ParseResultPage(c.page, c.server, "USA", c.redirect).entries, c.entries)
            << c.what;
    }
}

TEST(ParseResultPage, TabularPagesListOneLinkPerSongFromTheChosenCountry)
{
    const std::string s = "archive.QWERTY.example";
    // The row and cell tags must touch: the parser looks for the two as one string, and a blank
    // between them would hide the row.
    auto row = [](const char* title, const char* links) {
        return std::string("<TR><TD>") + title + "</TD><TD>" + links + "</TD></TR>\n";
    };
    // For USA, song 7 is listed from its first link and the Polish one is skipped as a repeat of
    // the last listed id. For song 8 the Polish link comes first and fails on the country; it does
    // not count as listed, so the USA link still gets in. Id 0 is accepted here because the last
    // listed id is 8 by then, and the row without an id gives nothing.
    const std::string page =
        "<TABLE>" + row("Song One", "<A HREF=/g?songid=7&m=usa>USA</A><A HREF=/g?songid=7&m=pl>Poland</A>") +
        row("Song Two", "<A HREF=/g?songid=8&m=pl>Poland</A><A HREF=/g?songid=8&m=usa>USA</A>") +
        row("Song Zero", "<A HREF=/g?songid=0&m=usa>USA</A>") + row("No Id", "<A HREF=/g?x=1>USA</A>") +
        "</TABLE>";
    const PageCase usa{"",
                       page,
                       s,
                       false,
                       {{"Song One", "http://archive.QWERTY.example/g?songid=7&m=usa"},
                        {"Song Two", "http://archive.QWERTY.example/g?songid=8&m=usa"},
                        {"Song Zero", "http://archive.QWERTY.example/g?songid=0&m=usa"}},
                       false};
    EXPECT_EQ(Parse(usa).entries, usa.entries);
    EXPECT_FALSE(Parse(usa).extensionRuleAdded);

    // The country is compared in upper case; a song id of 0 never counts while none was listed.
    const std::string zeroFirst =
        row("Zero", "<A HREF=/g?songid=0>USA</A>") + row("Nine", "<A HREF=/g?songid=9>usa</A>");
    EXPECT_EQ(ParseResultPage(zeroFirst, s, "usa", false).entries,
              (Entries{{"Nine", "http://archive.QWERTY.example/g?songid=9"}}));

    // A redirect answer lists every anchor, whatever its link.
    const ResultPage all = ParseResultPage(page, s, "USA", true);
    // The page has 2 + 2 + 1 + 1 anchors, and a redirect lists them without asking for id, country
    // or repeats. The size must hold before the second entry is read.
    ASSERT_EQ(all.entries.size(), 6u);
    EXPECT_EQ(all.entries[1],
              (SearchResult{"POLAND (g?songid=7&m=pl)", "http://archive.QWERTY.example/g?songid=7&m=pl"}));

    // No row start before the anchor: no entry.
    EXPECT_TRUE(ParseResultPage("<A HREF=/g?songid=3>USA</A>", s, "USA", false).entries.empty());
}

TEST(ParseResultPage, AHostileAnchorCanNeitherStallTheScanNorFillTheMemory)
{
    // Thousands of anchors that all run to one far ">" and one far "</A>".
    std::string page;
    // No anchor has a ">" of its own, so each link runs to the far one. The last raw link has 6 +
    // 1000 = 1006 bytes and each earlier one 14 more, until they pass kMaxLinkLength and are
    // skipped. Without that limit 20000 links of up to 280 KB would be copied.
    for (int i = 0; i < 20000; ++i)
        page += "<A HREF=x.txt ";
    page += std::string(1000, ' ') + ">" + std::string(5000, 'T') + "</A>";
    const ResultPage result = ParseResultPage(page, "s.example", "USA", false);
    ASSERT_FALSE(result.entries.empty());
    for (const SearchResult& entry : result.entries) {
        EXPECT_LE(entry.link.size(), kMaxLinkLength + 32);
        // A title is the cut text plus a file name no longer than the link, and the 3 covers the
        // blank and the two brackets.
        EXPECT_LE(entry.title.size(), kMaxTitleLength + kMaxLinkLength + 3);
    }

    // Fifty links more than the limit, all of them acceptable, so that the count can stop just at
    // kMaxResults.
    std::string crowd;
    for (std::size_t i = 0; i < kMaxResults + 50; ++i)
        crowd += "<a href=s" + std::to_string(i) + ".txt>s</a>";
    EXPECT_EQ(ParseResultPage(crowd, "s.example", "USA", false).entries.size(), kMaxResults);
}

TEST(ParseResultPage, APlainListOfLinksGivesItsChordFilesInPageOrder)
{
    // In the second entry the attribute after the link is kept, and the trim takes its last quote
    // but not the inner ones. Entities are not decoded, just put in upper case, as "&AMP;" shows.
    // The escaped brackets around live are decoded in the title and left alone in the link, which
    // must still work as a request.
    const ResultPage page =
        ParseResultPage(test::SearchFixture("link-list.html"), "songs.example", "USA", false);
    EXPECT_TRUE(page.extensionRuleAdded);
    EXPECT_EQ(page.entries,
              (Entries{
                  {"LET IT BE (let_it_be.crd)", "http://songs.example/tabs/b/beatles/let_it_be.crd"},
                  {"LET IT BE (VER 2) (let_it_be_ver2.txt' title=\"second version)",
                   "http://songs.example/tabs/b/beatles/let_it_be_ver2.txt' title=\"second version"},
                  {"LET IT BE (let it be.chopro)", "http://mirror.songs.example/pub/let%20it%20be.chopro"},
                  {"LET IT BE - SOLO (let_it_be_solo.pro)",
                   "http://songs.example/tabs/b/beatles/let_it_be_solo.pro"},
                  {"LET IT BE &AMP; MORE (let_it_be_(live).crd)",
                   "http://songs.example/tabs/w/whoever/let_it_be_%28live%29.crd"},
                  {"LET IT GO (let_it_go.txt)", "http://songs.example/tabs/k/kim/let_it_go.txt"},
              }));
}

TEST(ParseResultPage, ATableOfSongsGivesOneRowTitlePerSongAndCountry)
{
    // Titles come from the first cell of the row and keep their case, unlike the anchor texts of a
    // plain list. The same table gives different songs for different countries: 104 is missing for
    // Holland, and 103 appears for Poland alone. A row counts when its anchor's title has the
    // country in it, so usa-2 is listed for USA.
    const std::string table = test::SearchFixture("table-of-songs.html");
    const std::string server = "archive.QWERTY.example";
    EXPECT_EQ(ParseResultPage(table, server, "USA", false).entries,
              (Entries{
                  {"Wonderwall", "http://archive.QWERTY.example/get.cgi?songid=101&mirror=usa"},
                  {"Wonderful Tonight", "http://archive.QWERTY.example/get.cgi?songid=102&mirror=usa"},
                  {"What a Wonderful World", "http://archive.QWERTY.example/get.cgi?songid=104&mirror=usa-2"},
              }));
    EXPECT_EQ(ParseResultPage(table, server, "Holland", false).entries,
              (Entries{
                  {"Wonderwall", "http://archive.QWERTY.example/get.cgi?songid=101&mirror=holland"},
                  {"Wonderful Tonight", "http://archive.QWERTY.example/get.cgi?songid=102&mirror=holland"},
              }));
    // The row of lower-case tags counts as well.
    EXPECT_EQ(ParseResultPage(table, server, "Poland", false).entries,
              (Entries{
                  {"Wonderwall", "http://archive.QWERTY.example/get.cgi?songid=101&mirror=poland"},
                  {"Wonder of You", "http://archive.QWERTY.example/get.cgi?songid=103&mirror=poland"},
              }));
    // The same page from a server without the marker has no chord files.
    EXPECT_TRUE(ParseResultPage(table, "archive.example", "USA", false).entries.empty());
}

TEST(ParseResultPage, AnAnswerWithPreformattedTextAndARedirectAnswerListTheirFiles)
{
    EXPECT_EQ(
        ParseResultPage(test::SearchFixture("pre-answer.html"), "files.example", "USA", false).entries,
        (Entries{{"PRINTABLE VERSION (amazing_grace.txt)", "http://files.example/print/amazing_grace.txt"}}));
    // The server lacks QWERTY, so the redirect flag changes nothing: the link still has to name a
    // chord file, and extensionRuleAdded is set.
    const std::string redirect = test::SearchFixture("redirect-answer.html");
    const ResultPage page = ParseResultPage(redirect, "songs.example", "USA", true);
    EXPECT_EQ(page.entries, (Entries{{"HERE (yesterday.crd)", "http://files.example/chords/yesterday.crd"}}));
    EXPECT_TRUE(page.extensionRuleAdded);
}

TEST(ParseResultPage, AgreesWithThePlainRulesOnPagesCutAndSplicedFromTheFixtures)
{
    // Any two pages are joined, a page with itself too, so table rows run into plain lists and the
    // other way round. Both kinds of server and both values of redirect are tried on each splice,
    // which takes the table rules and the extension rule over the same text.
    const std::vector<std::string> pages = {
        test::SearchFixture("link-list.html"), test::SearchFixture("table-of-songs.html"),
        test::SearchFixture("pre-answer.html"), test::SearchFixture("redirect-answer.html")};
    for (const std::string& a : pages) {
        for (const std::string& b : pages) {
            // The start of a is cut at every 37th byte, which also splits tags, links and titles;
            // the last two thirds of b follow. Thus an anchor left open in a can find its ">" or
            // its end tag in b. At cut 0 the page begins in the middle of b.
            for (std::size_t cut = 0; cut < a.size(); cut += 37) {
                const std::string page = a.substr(0, cut) + b.substr(b.size() / 3);
                for (const char* server : {"songs.example", "x.QWERTY.example"}) {
                    for (bool redirect : {false, true}) {
                        // The country is given in lower case, so both parsers must raise it before
                        // comparing.
                        const ResultPage fast = ParseResultPage(page, server, "usa", redirect);
                        const ResultPage plain = reference::ParseResultPage(page, server, "usa", redirect);
                        // ASSERT ends the test at the first difference, which would otherwise be
                        // reported for many cuts in a row. The output names cut, server and
                        // redirect, but not which two pages were joined.
                        ASSERT_EQ(fast.entries, plain.entries) << cut << " " << server << " " << redirect;
                        ASSERT_EQ(fast.extensionRuleAdded, plain.extensionRuleAdded);
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace fw
