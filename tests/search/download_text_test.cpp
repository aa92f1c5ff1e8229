// The file request, the cut to preformatted blocks, local file names, the result snapshot and the
// catalogue's rules.
#include "search/logic/catalogue_logic.h"
#include "search/logic/file_request.h"
#include "search/logic/result_snapshot.h"
#include "search_fixtures.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>

namespace fw {
namespace {

TEST(BuildFileRequest, AsksForThePathWithSenderHostAndAgentOnBareLineFeeds)
{
    // The header lines end in a bare LF, and an empty line closes the request, so it ends in two
    // line feeds.
    EXPECT_EQ(BuildFileRequest("/dir/song.crd", "songs@fretwise.example.org", "h.example"),
              "GET /dir/song.crd HTTP/1.1\nFrom: songs@fretwise.example.org\nHost: h.example\n"
              "User-Agent: FRW\n\n");
}

TEST(BuildFileRequest, APathThatADecodedLinkMadeUnsendableIsEscaped)
{
    EXPECT_EQ(BuildFileRequest("/songs/a b.crd", "f@x.example", "h"),
              "GET /songs/a%20b.crd HTTP/1.1\nFrom: f@x.example\nHost: h\nUser-Agent: FRW\n\n");
    // A line end in the path cannot add a header line of its own.
    const std::string request = BuildFileRequest("/a.txt\r\nX-Evil: 1", "f@x.example", "h");
    // CR and LF turn into %0D%0A and the space into %20, which keeps everything on the request
    // line; the colon stays as it is.
    EXPECT_EQ(request.substr(0, request.find('\n')), "GET /a.txt%0D%0AX-Evil:%201 HTTP/1.1");
    // A percent sign with no two hex digits after it becomes %25, and bytes above ASCII are
    // escaped one by one, valid UTF-8 or not. The marks of the query stay. The 45 bytes reach just
    // into the next header.
    EXPECT_EQ(BuildFileRequest("/100%/\xC3\xA9t\xE9.txt?x=1&y=2", "f", "h").substr(0, 45),
              "GET /100%25/%C3%A9t%E9.txt?x=1&y=2 HTTP/1.1\nF");
}

TEST(ExtractPreBlocks, KeepsTheTextOfEveryBlockInItsOwnCase)
{
    // The tags match in any case, and each block's text is followed by one LF.
    EXPECT_EQ(ExtractPreBlocks("head<PRE>One\r\nC G</PRE>mid<pre>Two</Pre>tail"), "One\r\nC G\nTwo\n");
    EXPECT_EQ(ExtractPreBlocks("HTTP/1.1 200 OK\r\n\r\nC G Am F\r\n"), "HTTP/1.1 200 OK\r\n\r\nC G Am F\r\n");
    // With no closed block the input comes back whole, but once one block has been found, an
    // unclosed one after it is dropped, as the next check shows.
    EXPECT_EQ(ExtractPreBlocks("<PRE>open but never closed"), "<PRE>open but never closed");
    EXPECT_EQ(ExtractPreBlocks("<PRE>a</PRE><PRE>unclosed"), "a\n");
    EXPECT_EQ(ExtractPreBlocks("<PRE></PRE>"), "\n");

    const std::string answer = test::SearchFixture("pre-answer.html");
    EXPECT_EQ(ExtractPreBlocks(answer),
              "\r\nAmazing Grace\r\nTempo : 80 bpm\r\n\r\nG           G7        C       G\r\n"
              "Amazing grace, how sweet the sound\r\n\n"
              "\r\nG            Em        A7     D\r\nI once was lost, but now am found\r\n\n");
}

TEST(LocalFileName, IsThePathsFileNameWhenItNamesAPlainFile)
{
    // Both slashes and backslashes separate parts, and the last part is the name. If that is
    // empty, a dot, two dots or holds a control character, temp.crd takes its place: "/a/b\\.."
    // leaves "..", which is refused.
    const std::pair<const char*, const char*> cases[] = {
        {"/dir/song.crd", "song.crd"},
        {"song.crd", "song.crd"},
        {"", "temp.crd"},
        {"/dir/", "temp.crd"},
        {"/dir/.", "temp.crd"},
        {"/dir/..", "temp.crd"},
        {"/a/b\\..", "temp.crd"},
        {"/dir/bad\nname.txt", "temp.crd"},
        {"/dir/bad\x7Fname.txt", "temp.crd"},
        {"/dir/.hidden", ".hidden"},
        {"/dir/C:name.txt", "C:name.txt"}, // only a plain name in the folder on this system
        // Whatever separators, ".." or absolute parts the path holds, the name is its last part.
        {"/x\\/home/u/evil.crd", "evil.crd"},
        {"/x\\../../evil.crd", "evil.crd"},
        {"/a.crd\\/home/u/.config/autostart/x.desktop", "x.desktop"},
        {"C:\\songs\\tune.crd", "tune.crd"},
        {"/dir/..\\", "temp.crd"},
        {"/dir\\..", "temp.crd"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(LocalFileName(path), name) << path;
    // The length of 12 keeps the NUL inside the string; it counts as a control character like the
    // others.
    EXPECT_EQ(LocalFileName(std::string("/dir/a\0b.txt", 12)), "temp.crd");
}

TEST(LocalFileName, ALongNameIsShortenedKeepingItsExtension)
{
    const std::string longName = LocalFileName("/songs/" + std::string(300, 'n') + ".crd");
    // The limit covers the extension, so four bytes of it go to ".crd" and the rest to the n's.
    EXPECT_EQ(longName, std::string(kMaxLocalNameBytes - 4, 'n') + ".crd");
    // A limit of 10 leaves six bytes before ".crd", hence "wild-w". A limit of 8 leaves four
    // before ".txt", which would split the é, so the cut moves back to "caf"; with 9 the é just
    // fits.
    const std::tuple<std::string, std::size_t, std::string> cases[] = {
        {"wild-world.crd", 20, "wild-world.crd"},
        {"wild-world.crd", 10, "wild-w.crd"},
        // Never inside a UTF-8 character: "é" is two bytes.
        {"caf\xC3\xA9s.txt", 8, "caf.txt"},
        {"caf\xC3\xA9s.txt", 9, "caf\xC3\xA9.txt"},
        // An "extension" too long to be one is cut like the rest.
        {"a." + std::string(40, 'x'), 10, "a." + std::string(8, 'x')},
        {"noextension", 5, "noext"},
    };
    for (const auto& [name, limit, shortened] : cases)
        EXPECT_EQ(ShortenFileName(name, limit), shortened) << name << " " << limit;
}

TEST(FreeFileName, NumbersTheNameUntilItIsFree)
{
    std::set<std::string> taken;
    // Refers to the set, so the names assigned to it further down count from the next call on.
    auto exists = [&](const std::string& name) { return taken.count(name) > 0; };
    EXPECT_EQ(FreeFileName("song.crd", exists), "song.crd");
    taken = {"song.crd", "song (2).crd"};
    EXPECT_EQ(FreeFileName("song.crd", exists), "song (3).crd");
    taken = {"README"};
    EXPECT_EQ(FreeFileName("README", exists), "README (2)");
    taken = {".hidden", "a.b.txt"};
    // A dot at the very start does not begin an extension, so the number goes at the end. With
    // several dots, the number goes before the last one.
    EXPECT_EQ(FreeFileName(".hidden", exists), ".hidden (2)");
    EXPECT_EQ(FreeFileName("a.b.txt", exists), "a.b (2).txt");
}

TEST(ResultSnapshot, KeepsTheEntriesWithLinksInListOrder)
{
    CResultSnapshot snapshot;
    // The result is the number of entries left out for want of a link, here one of three.
    EXPECT_EQ(snapshot.Save({{"B (b.txt)", "http://h.example/b.txt"},
                             {"no link", std::nullopt},
                             {"A (a.txt)", "http://h.example/a.txt"}}),
              1);
    EXPECT_EQ(snapshot.Titles(), (std::vector<std::string>{"B (b.txt)", "A (a.txt)"}));
    EXPECT_EQ(snapshot.Restore(), (std::vector<SearchResult>{{"B (b.txt)", "http://h.example/b.txt"},
                                                             {"A (a.txt)", "http://h.example/a.txt"}}));
    // Saving replaces the earlier snapshot, so an empty list clears it.
    EXPECT_EQ(snapshot.Save({}), 0);
    EXPECT_TRUE(snapshot.Restore().empty());
}

TEST(CatalogueRules, AServerIsLookedForFromTheSecondEntryOnAndThenInTheFirst)
{
    const std::vector<std::string> hosts = {"a.example", "B.example", "A.EXAMPLE", "c.example"};
    // The same host stands at 0 and 2 in different case. The search starts at 1 and so finds 2
    // first; index 0 is tried last, as the list with a single host shows.
    EXPECT_EQ(FindServer(hosts, "a.example"), 2);
    EXPECT_EQ(FindServer(hosts, "b.EXAMPLE"), 1);
    EXPECT_EQ(FindServer({"only.example"}, "ONLY.example"), 0);
    EXPECT_EQ(FindServer(hosts, "d.example"), -1);
    EXPECT_EQ(FindServer({}, "a"), -1);
    EXPECT_EQ(FindIgnoringCase({"USA", "Holland"}, "holland"), 1);
}

TEST(CatalogueRules, EachPositionHasItsNumberedSettings)
{
    // The second argument is how many positions come before the custom ones. With 2, positions 0
    // and 1 get the numbers 1 and 2, and position 4 is custom number 4 - 2 + 1 = 3. With 0, the
    // custom settings start at once.
    EXPECT_EQ(CatalogueValueNamesAt(0, 2).server, "SearchEngineServer1");
    EXPECT_EQ(CatalogueValueNamesAt(1, 2).queryFormat, "SearchEngineQueryFormat2");
    EXPECT_EQ(CatalogueValueNamesAt(2, 2).server, "CustomSearchEngineServer1");
    EXPECT_EQ(CatalogueValueNamesAt(4, 2).queryFormat, "CustomSearchEngineQueryFormat3");
    EXPECT_EQ(CatalogueValueNamesAt(0, 0).server, "CustomSearchEngineServer1");
}

} // namespace
} // namespace fw
