// The Search Internet window in the real program offscreen: searches and downloads against real
// hosts on loopback (on port 80, in the test program's private network namespace), every failure
// with its message, and the catalogue of search servers in the settings.
#include "platform/internet_client.h"
#include "platform/loopback_ftp_server.h"
#include "platform/private_network.h"
#include "platform/tls_test_support.h"
#include "platform/window/posted_message.h"
#include "search/poll_socket.h"
#include "search/search_internet_dlg.h"
#include "search/socket_messages.h"
#include "shell/shell_fixture.h"
#include "socket_recorder.h"
#include "test_servers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <sys/mount.h>

namespace fw::test {
namespace {

using namespace std::chrono_literals;
using namespace fw::res;

// The header names no Content-Length, so a body added to this string ends where the server closes
// the connection. That lets a test append a body of whatever size, such as the 5 MB one, without
// counting it.
const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";

// A value that cannot be read comes back as "(not set)", so one string comparison covers both what
// a setting holds and whether it is there at all.
std::string Setting(const std::string& name)
{
    std::string value;
    return GetRegistryString(kProductKey, name, value) ? value : "(not set)";
}

// A file host that answers each path with its own file, and 404 for any other.
ServerOptions FileHost(std::string address, std::map<std::string, std::string> files)
{
    ServerOptions options{
        .kind = ServerKind::FileHost, .answer = {}, .port = 80, .address = std::move(address)};
    // The map is moved into the closure, so the server options own the answers and do not depend
    // on the caller's map. The closure is given the request text and returns the whole answer,
    // status line included.
    options.respond = [files = std::move(files)](const std::string& request) {
        // The path is the text between the first and the second space: in "GET /songs/a.txt
        // HTTP/1.1" it starts at 4 and ends before 16. Without a space, npos + 1 wraps to 0 and
        // the whole request is taken as the path, which matches no file and gets the 404.
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        const auto it = files.find(path);
        return it != files.end() ? it->second : std::string("HTTP/1.1 404 Not Found\r\n\r\nno such file");
    };
    return options;
}

// The page is the whole answer. Most tests pass bare HTML with no status line; those that need a
// redirect, a length or a 200 write the status line and header at the front of the page
// themselves.
ServerOptions SearchHost(std::string page, std::string address = "127.0.0.1")
{
    return ServerOptions{
        .kind = ServerKind::SearchHost, .answer = std::move(page), .port = 80, .address = std::move(address)};
}

// Each test puts its servers on loopback addresses, stores the settings it needs, starts the
// program with StartWithServers, and then works the window's own controls. The settings come
// before the start, and a server must be listening before the search or download that is to reach
// it.
class SearchWindowTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // The tests listen on ports 80 and 21 and one of them mounts file systems, which an
        // ordinary process may not do. The check comes first, so nothing of the program is set up
        // when the namespace is not there.
        ASSERT_TRUE(InPrivateNetwork()) << "cannot enter a private network namespace";
        ShellTest::SetUp();
        // Proxy variables are read in lower and upper case, so both are removed. A proxy set on
        // the machine would otherwise take requests meant for the loopback hosts. It has to follow
        // the base SetUp, which prepares the environment that Env() gives.
        for (const char* proxy :
             {"http_proxy", "HTTP_PROXY", "ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"})
            Env().Set(proxy, std::nullopt);
    }
    void TearDown() override
    {
        // The client factory and the default timeouts are set for the whole process, not for one
        // window. Tests replace them, in one case with closures holding references to their own
        // local variables, so they are put back here before another test starts.
        platform::SetInternetClientFactory({});
        platform::SetDefaultInternetTimeouts(10, 30);
        ShellTest::TearDown();
    }

    // The program with these search servers built in, and the search window shown.
    void StartWithServers(const std::vector<std::pair<std::string, std::string>>& servers)
    {
        // The stored entries are numbered from 1 while the vector counts from 0: servers[0]
        // becomes SearchEngineServer1 with SearchEngineQueryFormat1. The count and the entries are
        // written before Start, so that the program finds them when it comes up.
        SetRegistryString(kProductKey, "SearchEngineCount", std::to_string(servers.size()));
        for (std::size_t i = 0; i < servers.size(); ++i) {
            SetRegistryString(kProductKey, "SearchEngineServer" + std::to_string(i + 1), servers[i].first);
            SetRegistryString(kProductKey, "SearchEngineQueryFormat" + std::to_string(i + 1),
                              servers[i].second);
        }
        Start();
        Command(ID_SEARCH_INTERNET);
        Idle();
        // Connected only after the window is shown and the program idle, so neither list holds
        // captions from the start. The first entry is then the first change that a test's own
        // action causes. The widget is also the context object, so the connection ends with it.
        QObject::connect(&Search(), &QWidget::windowTitleChanged, &Search(),
                         [this](const QString& title) { captions.push_back(title.toStdString()); });
        QObject::connect(&Frame(), &QWidget::windowTitleChanged, &Frame(),
                         [this](const QString& title) { titles.push_back(title.toStdString()); });
    }

    CSearchInternetDlg& Search() { return app->SearchDlg(); }
    QPushButton* Button(int id) { return Search().ItemAs<QPushButton>(id); }
    QLineEdit* Line(int id) { return Search().ItemAs<QLineEdit>(id); }
    QListWidget* Results() { return Search().ItemAs<QListWidget>(IDC_RESULTS); }
    QComboBox* Servers() { return Search().ItemAs<QComboBox>(IDC_SEARCH_SERVER); }
    bool Enabled(int id) { return Search().Item(id)->isEnabled(); }
    void Click(int id) { Button(id)->click(); }

    // Reads the rows as shown, in list order, so comparing the result checks the sorting and the
    // "TITLE (file)" form at once.
    std::vector<std::string> ResultTitles()
    {
        std::vector<std::string> list;
        for (int row = 0; row < Results()->count(); ++row)
            list.push_back(Results()->item(row)->text().toStdString());
        return list;
    }
    // A click or a double click on a result, as the user makes it.
    void ClickResult(int row, bool twice = false)
    {
        // The item's rectangle is in viewport coordinates, and 8 pixels from its left edge lies on
        // the row. A single click goes to the viewport with that point as it is; for the double
        // click it is mapped to the dialog, since the event is sent to the window.
        const QRect item = Results()->visualItemRect(Results()->item(row));
        const QPoint at(item.left() + 8, item.center().y());
        // A double click is told from two clicks by the window system: it goes to the window.
        if (twice)
            QTest::mouseDClick(Search().windowHandle(), Qt::LeftButton, {},
                               Results()->viewport()->mapTo(&Search(), at));
        else
            QTest::mouseClick(Results()->viewport(), Qt::LeftButton, {}, at);
    }

    // Until the window is idle again: no transfer running and Search Now enabled.
    bool UntilIdle(std::chrono::milliseconds limit = 20s)
    {
        // Both conditions are needed, because a test goes on to press Search Now or Download and
        // those must be enabled again. A state that leaves the buttons as during a transfer, such
        // as the unsupported scheme, never satisfies this, so such tests do not call it.
        return RunUntil([this] { return !Search().Busy() && Enabled(IDC_SEARCH_NOW); }, limit);
    }
    // This overload types the words and presses the button, while Search() without arguments gives
    // the dialog itself. The click runs its handler before it returns, so a test can check the
    // state at the start of the search on the next line.
    void Search(const std::string& words)
    {
        Line(IDC_SEARCH_TEXT)->setText(QString::fromStdString(words));
        Click(IDC_SEARCH_NOW);
    }
    std::string SongText() { return View() ? View()->toPlainText().toStdString() : std::string(); }
    std::string Log() { return ReadFileBytes(Env().DataFolder() / "FRW.log"); }
    // Whether `wanted` appear among `seen` in this order.
    static bool InOrder(const std::vector<std::string>& seen, const std::vector<std::string>& wanted)
    {
        // One pass with a cursor: each seen string can satisfy at most the next wanted one, and
        // others in between are ignored. Seen {A, A, B} with wanted {A, B} moves the cursor at the
        // first A, passes the second, moves again at B and gives true.
        std::size_t next = 0;
        for (const std::string& s : seen) {
            if (next < wanted.size() && s.find(wanted[next]) != std::string::npos)
                ++next;
        }
        return next == wanted.size();
    }

    // Titles the search window has taken, oldest first. Tests clear the list before a step so that
    // front() and back() are the first and last caption of that step.
    std::vector<std::string> captions;
    // The same record for the main window, whose title carries the transfer state in brackets,
    // such as "(Off-Line)".
    std::vector<std::string> titles;
};

// The chord files stand in reverse alphabetical order and their titles differ in case, so a
// listing that is not sorted shows up. The help page is a link that is no chord file and must be
// left out.
const std::string kPage = "<html><body><h1>Results</h1><ul>\n"
                          "<li><a href=\"http://127.0.0.2/songs/beta.crd\">Beta song</a>\n"
                          "<li><a href=\"http://127.0.0.2/songs/alpha.txt\">alpha Song</a>\n"
                          "<li><a href=\"/help.html\">Help</a>\n"
                          "</ul></body></html>\n";

// The whole way from query to open song: the query as sent, the sorted list, both title records,
// advanced mode, and then one download without and one with preformatted text. The other tests
// each take one part of this and vary it.
TEST_F(SearchWindowTest, SearchNowListsTheChordFilesAndADoubleClickOpensOneAsASong)
{
    TestServer files(
        FileHost("127.0.0.2", {{"/songs/alpha.txt", kOk + "Am F\nplain words\n"},
                               {"/songs/beta.crd", kOk + "<html><PRE>\nC G\nLet it be\n</pre>\n"}}));
    TestServer search(SearchHost(kPage));
    ASSERT_TRUE(files.Listening() && search.Listening());
    StartWithServers({{"127.0.0.1", "/search?q=%s"}});
    EXPECT_TRUE(Search().isVisible());
    EXPECT_TRUE(Frame().QueryCommand(ID_SEARCH_INTERNET).Checked());
    EXPECT_EQ(Line(IDC_SEARCH_TEXT)->text(), "Life");
    EXPECT_EQ(Line(IDC_QUERY_FORMAT)->text(), "/search?q=%s");

    Search("let it be");
    // No event loop runs between the click and these checks, so the disabled button and the status
    // text are the work of Search Now itself and not of a later socket event.
    EXPECT_FALSE(Enabled(IDC_SEARCH_NOW));
    EXPECT_TRUE(app->MessageDlg().isVisible());
    EXPECT_EQ(app->MessageDlg().Text(), "Searching 127.0.0.1...");
    ASSERT_TRUE(UntilIdle());

    // The expected request ends with a line feed and a NUL byte. The length 25 is given because a
    // string built from the literal alone would stop at the NUL: 23 characters of request, the
    // line feed and the NUL. Blanks in the words become plus signs.
    EXPECT_EQ(search.Requests(), (std::vector<std::string>{std::string("GET /search?q=let+it+be\n\0", 25)}));
    EXPECT_EQ(ResultTitles(), (std::vector<std::string>{"ALPHA SONG (alpha.txt)", "BETA SONG (beta.crd)"}));
    EXPECT_EQ(Results()->currentRow(), 0);
    EXPECT_TRUE(Enabled(IDC_DOWNLOAD));
    EXPECT_FALSE(Enabled(IDC_STOP_DOWNLOAD));
    EXPECT_FALSE(app->MessageDlg().isVisible());
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(InOrder(titles, {"(Connecting to query host)", "(Connected to query host)",
                                 "(Awaiting query response)", "(Receiving query response)", "(Off-Line)"}))
        << ::testing::PrintToString(titles);
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.front(), "Looking up 127.0.0.1...");
    EXPECT_EQ(captions.back(), "Searching Internet : Off-Line");
    // Looks at every caption but the first and the last, which are checked above. Writing the
    // bound as i + 1 < size avoids subtracting from an unsigned size.
    for (std::size_t i = 1; i + 1 < captions.size(); ++i)
        EXPECT_NE(captions[i].find("query "), std::string::npos) << captions[i];

    // Advanced mode shows the link of the result the user picks.
    Click(IDC_ADVANCED_USER);
    EXPECT_EQ(Button(IDC_ADVANCED_USER)->text(), "Basic User");
    EXPECT_TRUE(Line(IDC_LINK)->isVisible());
    EXPECT_TRUE(Line(IDC_QUERY_FORMAT)->isVisible());
    EXPECT_FALSE(Search().Item(IDC_ADVANCED_HINT)->isVisible());
    EXPECT_FALSE(Search().Item(IDC_MIRROR_COUNTRY)->isVisible());
    EXPECT_FALSE(Search().Item(IDC_RESPONSE_TEXT)->isVisible());
    // Row 1 is clicked first because row 0 is already the current row after a search. Both clicks
    // therefore change the current row, and the link must follow each time.
    ClickResult(1);
    EXPECT_EQ(Line(IDC_LINK)->text(), "http://127.0.0.2/songs/beta.crd");
    ClickResult(0);
    EXPECT_EQ(Line(IDC_LINK)->text(), "http://127.0.0.2/songs/alpha.txt");

    // A file without preformatted text is saved as its body came, with its own line ends.
    captions.clear();
    titles.clear();
    ClickResult(0, true);
    EXPECT_EQ(app->MessageDlg().Text(), "Downloading ALPHA SONG (alpha.txt) over HTTP");
    // Waits for the document first and for the idle window after it, because the titles checked
    // below end with "(Off-Line)", which comes when the transfer is over.
    ASSERT_TRUE(RunUntil([this] { return Doc() != nullptr && Doc()->Title() == "alpha.txt"; }));
    ASSERT_TRUE(UntilIdle());
    const std::string request = files.Requests().at(0);
    EXPECT_EQ(request.substr(0, request.find('\n')), "GET /songs/alpha.txt HTTP/1.1");
    // Over plain HTTP the header lines end with a bare line feed, and the Host line has no port
    // because port 80 is the default. The HTTPS test looks for CR LF and a port instead.
    EXPECT_NE(request.find("\nFrom: songs@fretwise.example.org\nHost: 127.0.0.2\nUser-Agent: FRW\n\n"),
              std::string::npos);
    EXPECT_EQ(ReadFileBytes(Search().DownloadFolder() / "alpha.txt"), "Am F\nplain words\n");
    EXPECT_TRUE(InOrder(titles, {"(Connecting to file host)", "(Connected to file host)", "(Awaiting file)",
                                 "(Receiving file)", "(Off-Line)"}))
        << ::testing::PrintToString(titles);
    EXPECT_EQ(captions.front(), "Looking up 127.0.0.2...");
    EXPECT_EQ(captions.back(), "Searching Internet : Off-Line");
    EXPECT_EQ(ResultTitles().size(), 2u);

    // With preformatted text only that text is kept.
    ClickResult(1, true);
    ASSERT_TRUE(RunUntil([this] { return Doc() != nullptr && Doc()->Title() == "beta.crd"; }));
    // Kept is what stands between the tags, found whatever their case, with one line feed added.
    // The text "\nC G\nLet it be\n" therefore ends up with two line feeds at its end.
    EXPECT_EQ(ReadFileBytes(Search().DownloadFolder() / "beta.crd"), "\nC G\nLet it be\n\n");
    EXPECT_NE(SongText().find("Let it be"), std::string::npos);
    EXPECT_TRUE(asked.empty()) << asked.front();
}

// A link's text decides only the file's name, never its folder: separators of either kind, ".."
// and absolute parts are cut off, and a link that names no chord file once cut is not listed.
TEST_F(SearchWindowTest, ADownloadedFileStaysInItsFolderWhateverItsLinkSays)
{
    // Three shapes of path: a backslash followed by an absolute path, a backslash followed by
    // steps to the parent folder, and a chord file name in the middle whose real last part is
    // x.desktop. The first two cut down to evil.crd; the third names no chord file, so two rows
    // are expected.
    const std::vector<std::string> evil = {"/x\\/home/u/evil.crd", "/x\\../../evil.crd",
                                           "/a.crd\\/home/u/.config/autostart/x.desktop"};
    std::map<std::string, std::string> served;
    std::string page;
    for (const std::string& path : evil) {
        // Each body names the path it was served for, so the saved files show which link ended up
        // under which name.
        served[path] = kOk + "<pre>from " + path + "</pre>";
        page += "<a href=\"http://127.0.0.2" + path + "\">" + path + "</a>\n";
    }
    TestServer files(FileHost("127.0.0.2", served));
    TestServer search(SearchHost(page));
    StartWithServers({{"127.0.0.1", "/q?%s"}});
    const std::filesystem::path folder = Search().DownloadFolder();
    Search("x");
    ASSERT_TRUE(UntilIdle());
    ASSERT_EQ(Results()->count(), 2);
    // Row 0 is evil[1]: the link texts are the paths, they share the start "/x\", and there a dot
    // sorts before a slash. Both links cut down to the name evil.crd, so the second download has
    // to take "evil (2).crd".
    for (int row = 0; row < 2; ++row) {
        Results()->setCurrentRow(row);
        Click(IDC_DOWNLOAD);
        ASSERT_TRUE(UntilIdle());
    }
    // The list is sorted: the second link comes first.
    EXPECT_EQ(ReadFileBytes(folder / "evil.crd"), "from " + evil[1] + "\n");
    EXPECT_EQ(ReadFileBytes(folder / "evil (2).crd"), "from " + evil[0] + "\n");

    // A redirect that the search host answers with leads to the same folder, without a click.
    TestServer redirect(SearchHost("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.2" + evil[0] +
                                       "\r\n\r\n<a href=\"http://127.0.0.2" + evil[0] + "\">moved</a>",
                                   "127.0.0.3"));
    Servers()->setEditText("127.0.0.3");
    Search("x");
    // The follow-up download starts by itself after the answer, so the wait is for the file it
    // makes. The names evil.crd and evil (2).crd are taken by then, which gives the number 3.
    ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(folder / "evil (3).crd"); }));
    ASSERT_TRUE(UntilIdle());

    std::vector<std::string> made;
    // The walk covers the whole test root and not just the download folder, so a file that landed
    // elsewhere is found too. Its path relative to the folder would then start with "..", and the
    // comparison would fail.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Env().Root())) {
        const std::string name = entry.path().filename().string();
        if (name.find("evil") != std::string::npos || name == "x.desktop")
            made.push_back(entry.path().lexically_relative(folder).string());
    }
    // Directory order is unspecified, so the names are sorted before comparing. A space sorts
    // before a dot, which puts "evil (2).crd" ahead of "evil.crd".
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"evil (2).crd", "evil (3).crd", "evil.crd"}));
    // Two clicks and the redirect's follow-up make three requests. The link that was not listed is
    // not asked for.
    EXPECT_EQ(files.Requests().size(), 3u);
    EXPECT_TRUE(asked.empty()) << asked.front();
}

// The same over FTP, where the file arrives in a temporary file beside its place first.
TEST_F(SearchWindowTest, AnFtpDownloadStaysInItsFolderWhateverItsLinkSays)
{
    const std::filesystem::path served = Env().Root() / "ftp";
    // On the server the backslash is an ordinary character in a name, so a folder really called
    // "x\" holds the file of the first link.
    WriteFileBytes(served / "x\\" / "home" / "u" / "evil.crd", "first");
    WriteFileBytes(served / "evil.crd", "second");
    // The path "/x\../../evil.crd" goes through a folder named "x\.." and back up to the root's
    // evil.crd. That folder has to exist for the path to be walked, and writing a file into it
    // provides it.
    WriteFileBytes(served / "x\\.." / "evil.crd", "second");
    LoopbackFtpServer ftp(served, 21);
    TestServer search(
        SearchHost("<a href=\"ftp://127.0.0.1/x\\/home/u/evil.crd\">a</a>"
                   "<a href=\"ftp://127.0.0.1/x\\../../evil.crd\">b</a>"
                   "<a href=\"ftp://127.0.0.1/a.crd\\/home/u/.config/autostart/x.desktop\">c</a>"));
    SetRegistryString(kProductKey, "DownloadStallSeconds", "5");
    StartWithServers({{"127.0.0.1", "/q?%s"}});
    // A link planted where the first download would go is passed over, its target untouched.
    WriteFileBytes(Env().Root() / "victim", "precious");
    std::filesystem::create_directories(Env().DataFolder());
    // With the link in place the name evil.crd counts as taken, so the two downloads become evil
    // (2).crd and evil (3).crd. If the link were written through, the victim file would lose its
    // text, which is compared below.
    std::filesystem::create_symlink(Env().Root() / "victim", Env().DataFolder() / "evil.crd");
    Search("x");
    ASSERT_TRUE(UntilIdle());
    ASSERT_EQ(Results()->count(), 2);
    for (int row = 0; row < 2; ++row) {
        Results()->setCurrentRow(row);
        Click(IDC_DOWNLOAD);
        ASSERT_TRUE(RunUntil([this] { return Enabled(IDC_SEARCH_NOW) && !Enabled(IDC_STOP_DOWNLOAD); }));
    }
    EXPECT_TRUE(asked.empty()) << asked.front();
    // The link texts are "a" and "b" here, so row 0 is the first link and its file holds "first".
    EXPECT_EQ(ReadFileBytes(Env().DataFolder() / "evil (2).crd"), "first");
    EXPECT_EQ(ReadFileBytes(Env().DataFolder() / "evil (3).crd"), "second");
    EXPECT_EQ(ReadFileBytes(Env().Root() / "victim"), "precious");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Env().Root())) {
        const std::string name = entry.path().filename().string();
        // A name with "evil" in it may lie directly in the data folder or somewhere under the
        // served tree; rfind with position 0 asks whether the path starts with that tree. The
        // .part check makes sure that no temporary file stays behind.
        const bool allowed = entry.path().parent_path() == Env().DataFolder() ||
                             entry.path().string().rfind(served.string(), 0) == 0;
        EXPECT_TRUE(allowed || name.find("evil") == std::string::npos) << entry.path();
        EXPECT_EQ(name.find(".part"), std::string::npos) << entry.path();
    }
}

// What a file host answers decides what is saved: the body exactly as sent, decoded from its
// transfer coding, and nothing at all for an error, a short body or one past the size limit.
TEST_F(SearchWindowTest, ADownloadIsSavedExactlyAsItsBodyCameOrNotAtAll)
{
    // One answer of the file host and what must come of it. An empty `saved` means that no file
    // may exist, which is checked apart from the bytes because an empty file would read the same.
    struct Case
    {
        std::string path;
        std::string answer;
        std::string saved;   // the file's bytes; empty: no file
        std::string message; // empty: none
    };
    // The lines end in CR LF, so a download that changed line ends or was read as text would no
    // longer match.
    const std::string crlf =
        "Wild World\r\n\r\nAm      D       G\r\nNow that I've lost everything to you\r\n";
    // The chunks are 6 bytes, "Room 3", and hexadecimal b, 11 bytes, "02 \r\nC G Am"; joined they
    // give "Room 302 \r\nC G Am". The short answer holds 3 of the 500 bytes it announces, and the
    // huge one is 5 MB against a limit of 4 MB with no length to warn of it.
    const std::vector<Case> cases = {
        {"/a/wild-world.crd",
         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(crlf.size()) + "\r\n\r\n" + crlf, crlf, ""},
        {"/b/chunked.crd",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nRoom 3\r\nb\r\n02 \r\nC G "
         "Am\r\n0\r\n\r\n",
         "Room 302 \r\nC G Am", ""},
        {"/c/missing.crd", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot here!", "",
         "missing.crd could not be downloaded from 127.0.0.2. The server answered: HTTP/1.1 404 Not Found"},
        {"/d/short.crd", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nC G", "",
         "The download of short.crd from 127.0.0.2 ended after 3 of 500 bytes; nothing was saved."},
        {"/e/huge.crd", kOk + std::string(5 * 1024 * 1024, 'x'), "",
         "huge.crd from 127.0.0.2 is larger than 4 MB and was not saved."},
    };
    std::map<std::string, std::string> served;
    std::string page;
    for (const Case& c : cases) {
        served[c.path] = c.answer;
        page += "<a href=\"http://127.0.0.2" + c.path + "\">" + c.path + "</a>";
    }
    TestServer files(FileHost("127.0.0.2", served));
    TestServer search(SearchHost(page));
    StartWithServers({{"127.0.0.1", "/q?%s"}});
    Search("x");
    ASSERT_TRUE(UntilIdle());
    ASSERT_EQ(Results()->count(), static_cast<int>(cases.size()));
    const std::filesystem::path folder = Search().DownloadFolder();
    // The link texts are the paths, which run from /a/ to /e/. The sorted list therefore has the
    // same order as the cases, and the row number is also the case's index.
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& c = cases[row];
        const std::string name = std::filesystem::path(c.path).filename().string();
        asked.clear();
        Results()->setCurrentRow(static_cast<int>(row));
        Click(IDC_DOWNLOAD);
        ASSERT_TRUE(UntilIdle()) << c.path;
        EXPECT_EQ(asked, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
            << c.path;
        EXPECT_EQ(ReadFileBytes(folder / name), c.saved) << c.path;
        EXPECT_EQ(std::filesystem::exists(folder / name), !c.saved.empty()) << c.path;
        // A refused download must leave no document with its name, and a saved one must have been
        // opened under it. One comparison covers both directions.
        EXPECT_EQ(Doc() != nullptr && Doc()->Title() == QString::fromStdString(name), !c.saved.empty())
            << c.path;
        EXPECT_TRUE(Enabled(IDC_SEARCH_NOW) && Enabled(IDC_DOWNLOAD) && !Enabled(IDC_STOP_DOWNLOAD));
    }
}

// A host that keeps the connection open after a whole answer is not waited for.
TEST_F(SearchWindowTest, AWholeAnswerEndsTheTransferWithoutWaitingForTheClose)
{
    // The body "C G\n" is exactly the 4 bytes announced, so the length alone tells that the answer
    // is whole.
    ServerOptions keepOpen =
        FileHost("127.0.0.2", {{"/song.crd", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nC G\n"}});
    keepOpen.fault = ServerFault::KeepOpen;
    TestServer files(keepOpen);
    // The page is 41 bytes with its closing CR LF, the length the header gives. A wrong number
    // would make the window wait for more or drop the end.
    TestServer search(
        {.kind = ServerKind::SearchHost,
         .answer = "HTTP/1.1 200 OK\r\nContent-Length: 41\r\n\r\n<a href=http://127.0.0.2/song.crd>s</a>\r\n",
         .fault = ServerFault::KeepOpen,
         .port = 80});
    // The stall time of 30 seconds is far beyond the 5 seconds each wait below allows, so a
    // transfer that ended only through the stall limit would fail the test.
    SetRegistryString(kProductKey, "DownloadStallSeconds", "30");
    StartWithServers({{"127.0.0.1", "/q?%s"}});
    Search("x");
    ASSERT_TRUE(UntilIdle(5s));
    ASSERT_EQ(ResultTitles(), std::vector<std::string>{"S (song.crd)"});
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(UntilIdle(5s));
    EXPECT_EQ(ReadFileBytes(Search().DownloadFolder() / "song.crd"), "C G\n");
    EXPECT_TRUE(asked.empty()) << asked.front();
}

// "302 " in a song or a page is text like any other: only a redirect's status line redirects.
TEST_F(SearchWindowTest, OnlyTheStatusLineMakesARedirect)
{
    TestServer files(FileHost("127.0.0.2", {{"/room.crd", kOk + "Room 302 \nC G\n"}}));
    TestServer search(
        SearchHost("HTTP/1.1 200 OK\r\n\r\nCall 302 now <a href=http://127.0.0.2/room.crd>r</a>"));
    StartWithServers({{"127.0.0.1", "/q?%s"}});
    Search("x");
    ASSERT_TRUE(UntilIdle());
    // Gives a wrongly followed redirect time to reach the file host. Without this pause the empty
    // request list could merely mean that it was checked too early.
    RunFor(50ms);
    EXPECT_TRUE(files.Requests().empty());
    ASSERT_EQ(ResultTitles(), std::vector<std::string>{"R (room.crd)"});
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(ReadFileBytes(Search().DownloadFolder() / "room.crd"), "Room 302 \nC G\n");
    EXPECT_EQ(files.Requests().size(), 1u);
    EXPECT_TRUE(asked.empty()) << asked.front();
}

// A result page past the size limit is listed as far as it came, and the status window says so.
TEST_F(SearchWindowTest, AResultPageCutByTheLimitShowsItsEntriesAndSaysItWasCut)
{
    std::string page = "<a href=http://127.0.0.2/first.crd>first</a>";
    // The 5 MB of blanks push the second link past the 4 MB limit, so only the first can be
    // listed. Unlike a song past the limit, which is dropped, a page is used up to the cut.
    page += std::string(5 * 1024 * 1024, ' ') + "<a href=http://127.0.0.2/late.crd>late</a>";
    TestServer search(SearchHost(page));
    StartWithServers({{"127.0.0.1", "/q?%s"}});
    Search("x");
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(ResultTitles(), std::vector<std::string>{"FIRST (first.crd)"});
    // After a normal search the status window is hidden again. Here it stays open to carry the
    // notice, and no message box is shown.
    EXPECT_TRUE(app->MessageDlg().isVisible());
    EXPECT_EQ(app->MessageDlg().Text(),
              "The answer of 127.0.0.1 passed 4 MB and was cut there: the list shows the "
              "results before the cut.");
    EXPECT_TRUE(asked.empty()) << asked.front();
}

// A name already in use gets the next free number: with alpha.txt and alpha (2).txt there, the
// download becomes alpha (3).txt. The document's title carries the number too.
TEST_F(SearchWindowTest, ADownloadNeverReplacesAFileOfTheSameName)
{
    TestServer files(
        FileHost("127.0.0.2", {{"/songs/alpha.txt", kOk + "new"}, {"/songs/beta.crd", kOk + "b"}}));
    TestServer search(SearchHost(kPage));
    StartWithServers({{"127.0.0.1", "/search?q=%s"}});
    // The download folder, which the download makes when the start found none.
    WriteFileBytes(Search().DownloadFolder() / "alpha.txt", "my own song");
    WriteFileBytes(Search().DownloadFolder() / "alpha (2).txt", "another of mine");
    Search("x");
    ASSERT_TRUE(UntilIdle());
    // No row is clicked, because the first one, alpha.txt, is current after a search.
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(RunUntil([this] { return Doc() != nullptr && Doc()->Title() == "alpha (3).txt"; }));
    EXPECT_EQ(ReadFileBytes(Search().DownloadFolder() / "alpha.txt"), "my own song");
    EXPECT_EQ(ReadFileBytes(Search().DownloadFolder() / "alpha (2).txt"), "another of mine");
    EXPECT_NE(ReadFileBytes(Search().DownloadFolder() / "alpha (3).txt").find("new"), std::string::npos);
}

// A file host answers a download with a redirect. The list passes through three states: the search
// results, the links of the redirect answer, and the search results again once the target has been
// fetched.
TEST_F(SearchWindowTest, ARedirectAnswerIsFollowedToItsLastLinkAndTheListComesBack)
{
    const std::string moved = "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.2/moved/zulu.crd\r\n\r\n"
                              "<a href=\"http://127.0.0.2/moved/a.txt\">first</a>"
                              "<a href=\"http://127.0.0.2/moved/zulu.crd\">zulu</a>";
    TestServer files(FileHost("127.0.0.2", {{"/songs/alpha.txt", moved},
                                            {"/moved/zulu.crd", kOk + "<pre>Zulu chords</pre>"},
                                            {"/moved/a.txt", kOk + "A"}}));
    TestServer search(SearchHost(kPage));
    StartWithServers({{"127.0.0.1", "/search?q=%s"}});
    Search("x");
    ASSERT_TRUE(UntilIdle());
    const std::vector<std::string> listed = ResultTitles();

    // The file answer is a redirect: its links are listed, the last is fetched, and the list of
    // the search comes back once that file is in.
    std::vector<std::vector<std::string>> lists;
    // The list of the redirect's links is on show only for a short while, so it is recorded at
    // each insertion rather than polled for. The snapshots grow row by row, and one of them must
    // hold both links.
    QObject::connect(Results()->model(), &QAbstractItemModel::rowsInserted, Results(),
                     [this, &lists] { lists.push_back(ResultTitles()); });
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(RunUntil([this] { return Doc() != nullptr && Doc()->Title() == "zulu.crd"; }));
    ASSERT_TRUE(RunUntil([this, &listed] { return ResultTitles() == listed; }));
    EXPECT_TRUE(std::find(lists.begin(), lists.end(),
                          std::vector<std::string>{"FIRST (a.txt)", "ZULU (zulu.crd)"}) != lists.end());
    EXPECT_EQ(ReadFileBytes(Search().DownloadFolder() / "zulu.crd"), "Zulu chords\n");
    // One request for alpha.txt and one for zulu.crd. The other link of the redirect answer,
    // a.txt, is listed but not fetched.
    EXPECT_EQ(files.Requests().size(), 2u);
    EXPECT_TRUE(asked.empty());
}

// Here the redirect is the search host's own answer to the query, so a file is fetched although no
// result was clicked.
TEST_F(SearchWindowTest, ARedirectingQueryAnswerListsItsResultsAndFetchesTheLast)
{
    TestServer files(FileHost("127.0.0.2", {{"/b.crd", kOk + "<PRE>B</PRE>"}, {"/a.crd", kOk + "A"}}));
    // The page names b.crd before a.crd, but in the sorted list b.crd is the last row, and the
    // Location names it as well. The document opened below must therefore be b.crd, not the link
    // that stands last in the page.
    TestServer search(SearchHost("HTTP/1.1 302 Moved\r\nLocation: http://127.0.0.2/b.crd\r\n\r\n"
                                 "<a href=http://127.0.0.2/b.crd>b</a><a href=http://127.0.0.2/a.crd>a</a>"));
    StartWithServers({{"127.0.0.1", "/search?q=%s"}});
    Search("x");
    ASSERT_TRUE(RunUntil([this] { return Doc() != nullptr && Doc()->Title() == "b.crd"; }));
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(ReadFileBytes(Search().DownloadFolder() / "b.crd"), "B\n");
    // The list comes back as it was when the redirect answer came: Search Now had emptied it.
    EXPECT_TRUE(ResultTitles().empty());
    EXPECT_TRUE(asked.empty());
}

// One good and one missing file on the same server. The failed download follows the good one,
// which also shows that the window can start another transfer after an FTP download has ended.
TEST_F(SearchWindowTest, AnFtpLinkIsFetchedFromARealFtpServerAndOpened)
{
    const std::filesystem::path served = Env().Root() / "ftp";
    WriteFileBytes(served / "pub" / "tune.crd", "G D Em C\r\nover ftp\r\n");
    LoopbackFtpServer ftp(served, 21);
    TestServer search(SearchHost("<a href=\"ftp://127.0.0.1/pub/tune.crd\">Tune</a>"
                                 "<a href=\"ftp://127.0.0.1/pub/missing.crd\">Gone</a>"));
    SetRegistryString(kProductKey, "DownloadStallSeconds", "5");
    StartWithServers({{"127.0.0.1", "/search?q=%s"}});
    Search("tune");
    ASSERT_TRUE(UntilIdle());
    ASSERT_EQ(ResultTitles(), (std::vector<std::string>{"GONE (missing.crd)", "TUNE (tune.crd)"}));

    ClickResult(1, true);
    ASSERT_TRUE(RunUntil([this] { return Doc() != nullptr && Doc()->Title() == "tune.crd"; }, 5s));
    // FTP downloads go to the data folder, not to the folder that HTTP downloads use. The file
    // keeps its CR LF as sent, while the editor's text has single line feeds.
    EXPECT_EQ(ReadFileBytes(Env().DataFolder() / "tune.crd"), "G D Em C\r\nover ftp\r\n");
    EXPECT_EQ(SongText(), "G D Em C\nover ftp\n");
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_TRUE(Enabled(IDC_SEARCH_NOW) && Enabled(IDC_DOWNLOAD) && !Enabled(IDC_STOP_DOWNLOAD));
    EXPECT_FALSE(app->MessageDlg().isVisible());

    ClickResult(0, true);
    ASSERT_TRUE(UntilIdle(10s));
    // A missing file gives two messages, first that it cannot be found and then that it cannot be
    // got, and both are logged as well.
    EXPECT_EQ(asked, (std::vector<std::string>{"Cannot find file", "Cannot get file"}));
    EXPECT_FALSE(std::filesystem::exists(Env().DataFolder() / "missing.crd"));
    const std::string log = Log();
    EXPECT_NE(log.find("Cannot find file."), std::string::npos);
    EXPECT_NE(log.find("Cannot get file"), std::string::npos);
    EXPECT_TRUE(Enabled(IDC_SEARCH_NOW) && Enabled(IDC_DOWNLOAD));
}

// The server takes port 21 but never speaks, so nothing but the stall time of 1 second can end the
// download. The wait of 10 seconds leaves ample room for that.
TEST_F(SearchWindowTest, AnFtpServerThatNeverAnswersIsGivenUpAfterTheStallTime)
{
    TestServer silent(
        {.kind = ServerKind::SearchHost, .answer = {}, .fault = ServerFault::NeverRead, .port = 21});
    TestServer search(SearchHost("<a href=\"ftp://127.0.0.1/pub/tune.crd\">Tune</a>"));
    SetRegistryString(kProductKey, "DownloadStallSeconds", "1");
    StartWithServers({{"127.0.0.1", "/search?q=%s"}});
    Search("tune");
    ASSERT_TRUE(UntilIdle());
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(UntilIdle(10s));
    // Exactly one message is required, and its wording is left open apart from not being empty.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].empty());
    EXPECT_TRUE(Enabled(IDC_SEARCH_NOW) && Enabled(IDC_DOWNLOAD) && !Enabled(IDC_STOP_DOWNLOAD));
    EXPECT_FALSE(app->MessageDlg().isVisible());
}

// An internet client of the test's own that logs in nowhere and records the login it was given.
class RefusingClient : public platform::IInternetClient
{
public:
    // Holds a reference to the caller's login, which must outlive the client. That way the test
    // can still read the recorded login after the program has dropped the client.
    explicit RefusingClient(platform::FtpLogin& login) : m_login(login) {}
    std::unique_ptr<platform::IHttpResponse> OpenHttp(const platform::HttpRequest&,
                                                      platform::InternetStatus& status) override
    {
        status = platform::InternetStatus::CannotSend;
        return nullptr;
    }
    std::unique_ptr<platform::IFtpConnection> OpenFtp(const platform::FtpLogin& login,
                                                      std::string& errorText) override
    {
        // Recorded before the refusal, so that the host, user and password the program chose can
        // be checked although no connection is ever made.
        m_login = login;
        errorText = "530 Login incorrect.";
        return nullptr;
    }

private:
    platform::FtpLogin& m_login;
};

// The failures are brought about through the client factory, one stage at a time: no session, an
// exception while opening it, a refused login, and finally the real client with no server there.
TEST_F(SearchWindowTest, EveryFailureOfAnFtpDownloadGivesItsMessage)
{
    TestServer search(SearchHost("<a href=\"ftp://127.0.0.1/pub/tune.crd\">Tune</a>"));
    StartWithServers({{"127.0.0.1", "/search?q=%s"}});
    Search("tune");
    ASSERT_TRUE(UntilIdle());
    // Starts a fresh download of the current row and returns the messages it caused. It also
    // checks that the window is idle afterwards. It uses EXPECT throughout, since the ASSERT
    // macros return without a value and cannot stand in a function that returns one.
    auto download = [this] {
        asked.clear();
        Click(IDC_DOWNLOAD);
        EXPECT_TRUE(UntilIdle(10s));
        EXPECT_TRUE(Enabled(IDC_SEARCH_NOW) && Enabled(IDC_DOWNLOAD) && !Enabled(IDC_STOP_DOWNLOAD));
        EXPECT_FALSE(app->MessageDlg().isVisible());
        return asked;
    };

    platform::InternetOptions used;
    platform::FtpLogin login;
    for (platform::InternetStatus failure :
         {platform::InternetStatus::NoSession, platform::InternetStatus::SessionError}) {
        // A factory reports failure by returning no client and setting the status. The two
        // statuses must lead to different messages, so the status is captured for each pass of the
        // loop.
        platform::SetInternetClientFactory(
            [&used, failure](const platform::InternetOptions& options, platform::InternetStatus& status) {
                used = options;
                status = failure;
                return std::unique_ptr<platform::IInternetClient>();
            });
        EXPECT_EQ(download(),
                  (std::vector<std::string>{failure == platform::InternetStatus::NoSession
                                                ? "error opening internet session."
                                                : "CInternetException opening internet session."}));
    }
    EXPECT_EQ(used.agent, "Getting Chord File");
    // This test stores no DownloadStallSeconds, so 30 is the value the program falls back to.
    EXPECT_EQ(used.stallTimeoutSeconds, 30);
    EXPECT_NE(Log().find("<0> CInternetException."), std::string::npos);
    EXPECT_NE(Log().find("<0> error opening internet session."), std::string::npos);

    platform::SetInternetClientFactory(
        [&login](const platform::InternetOptions&, platform::InternetStatus& status) {
            status = platform::InternetStatus::Ok;
            return std::unique_ptr<platform::IInternetClient>(std::make_unique<RefusingClient>(login));
        });
    // The server's refusal reaches the user word for word, with nothing added.
    EXPECT_EQ(download(), (std::vector<std::string>{"530 Login incorrect."}));
    EXPECT_EQ(login.host, "127.0.0.1");
    EXPECT_EQ(login.port, 21u);
    EXPECT_EQ(login.user, "anonymous");
    EXPECT_EQ(login.password, "support@fretwise.example.org");
    EXPECT_FALSE(login.passive);
    // The address sent as the anonymous password is also written to the settings, although the
    // test never stored one.
    EXPECT_EQ(Setting("AnonymousFtpAddress"), "support@fretwise.example.org");

    // The real client, with nothing listening on port 21.
    platform::SetInternetClientFactory({});
    // The text of this failure comes from the real client, so the test asks for one message that
    // is not empty rather than for certain words.
    const std::vector<std::string> refused = download();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_FALSE(refused[0].empty());
}

// Two names taken from links that cannot be used as they stand: one holds a control character once
// decoded, the other is longer than the 255 bytes that common file systems allow for a name.
TEST_F(SearchWindowTest, AFileNameThatCannotBeUsedGivesTempCrdOrIsShortened)
{
    const std::string longName(300, 'n');
    TestServer files(
        FileHost("127.0.0.2", {{"/a%0Ab.txt", kOk + "odd name"}, {"/" + longName + ".txt", kOk + "long"}}));
    TestServer search(SearchHost("<a href=\"http://127.0.0.2/a%0Ab.txt\">a</a><a href=\"http://127.0.0.2/" +
                                 longName + ".txt\">b</a>"));
    StartWithServers({{"127.0.0.1", "/q?%s"}});
    Search("x");
    ASSERT_TRUE(UntilIdle());
    ASSERT_EQ(Results()->count(), 2);

    // The decoded name holds a line feed: the file becomes temp.crd in the song folder.
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(RunUntil([this] { return Doc() != nullptr && Doc()->Title() == "temp.crd"; }));
    EXPECT_NE(ReadFileBytes(Search().DownloadFolder() / "temp.crd").find("odd name"), std::string::npos);

    // A name too long for the file system is shortened, its extension kept.
    ClickResult(1, true);
    ASSERT_TRUE(UntilIdle());
    EXPECT_TRUE(asked.empty()) << asked.front();
    // The shortened name has 200 characters, 196 from the start of the long one and 4 for ".txt".
    // Keeping the extension matters because the file must still be known as a song.
    const std::string shortened = std::string(196, 'n') + ".txt";
    EXPECT_EQ(ReadFileBytes(Search().DownloadFolder() / shortened), "long");
    EXPECT_EQ(Doc()->Title(), QString::fromStdString(shortened));
}

// A folder that cannot be written is named with the cause, over HTTP and over FTP, and nothing
// is opened.
TEST_F(SearchWindowTest, AFileThatCannotBeWrittenIsToldWithItsFolderAndTheCause)
{
    const std::filesystem::path served = Env().Root() / "ftp";
    WriteFileBytes(served / "pub" / "tune.crd", "G D\r\n");
    LoopbackFtpServer ftp(served, 21);
    TestServer files(FileHost("127.0.0.2", {{"/wild-world.crd", kOk + "Am D G"}}));
    TestServer search(SearchHost("<a href=\"http://127.0.0.2/wild-world.crd\">a</a>"
                                 "<a href=\"ftp://127.0.0.1/pub/tune.crd\">b</a>"));
    SetRegistryString(kProductKey, "DownloadStallSeconds", "5");
    StartWithServers({{"127.0.0.1", "/q?%s"}});
    // Both download folders on a file system that takes no writes.
    const std::filesystem::path folder = Search().DownloadFolder();
    // A read-only mount refuses writes whatever the permission bits say, even to root, so the
    // failure is certain and its cause is the same for both folders. The mount lies over the
    // folder and does not change what is in it.
    for (const std::filesystem::path& readOnly : {folder, Env().DataFolder()}) {
        std::filesystem::create_directories(readOnly);
        ASSERT_EQ(::mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k"), 0) << readOnly;
    }
    Search("x");
    ASSERT_TRUE(UntilIdle());
    ASSERT_EQ(Results()->count(), 2);
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(UntilIdle());
    ClickResult(1, true);
    ASSERT_TRUE(UntilIdle(10s));
    // A folder cannot be removed while something is mounted on it, so both mounts are released
    // before the test ends.
    for (const std::filesystem::path& readOnly : {folder, Env().DataFolder()})
        ::umount(readOnly.c_str());
    EXPECT_EQ(asked,
              (std::vector<std::string>{
                  "Cannot write wild-world.crd in " + folder.string() + ": read-only file system",
                  "Cannot write tune.crd in " + Env().DataFolder().string() + ": read-only file system"}));
    EXPECT_FALSE(Doc() != nullptr && (Doc()->Title() == "wild-world.crd" || Doc()->Title() == "tune.crd"));
}

// Whatever keeps a host from answering, the message names the host and the cause, and the window
// is idle again: buttons, caption, the main window's title and the status window.
TEST_F(SearchWindowTest, AHostThatCannotBeReachedOrStopsAnsweringIsToldAndTheWindowIsIdle)
{
    TestServer stall({.kind = ServerKind::SearchHost,
                      .answer = {},
                      .fault = ServerFault::Stall,
                      .port = 80,
                      .address = "127.0.0.3"});
    // One byte every 100 ms would take 400 seconds for the 4000 bytes. The host is never silent
    // for the stall time of 1 second, so this case needs a limit on slowness and not only on
    // silence.
    TestServer slow({.kind = ServerKind::SearchHost,
                     .answer = std::string(4000, 'x'),
                     .fault = ServerFault::Trickle,
                     .port = 80,
                     .address = "127.0.0.4",
                     .trickleBytes = 1,
                     .pause = 100ms});
    // A connection attempt to this port gets neither an acceptance nor a refusal. It is ended by
    // the connect limit of 1 second set below, not by the stall time.
    UnansweredPort unanswered("127.0.0.5", 80);
    ASSERT_NE(unanswered.Port(), 0);
    SetRegistryString(kProductKey, "DownloadStallSeconds", "1");
    platform::SetDefaultInternetTimeouts(1, 30);
    StartWithServers({{"no-such-host.invalid", "/q?%s"},
                      {"127.0.0.9", "/q?%s"},
                      {"127.0.0.3", "/q?%s"},
                      {"127.0.0.4", "/q?%s"},
                      {"127.0.0.5", "/q?%s"}});
    const std::vector<std::string> expected = {
        "Unable to locate no-such-host.invalid. The sever may be temporarily off-line.",
        "Could not connect to 127.0.0.9: connection refused",
        "No answer from 127.0.0.3 for 1 seconds; the transfer was given up.",
        "127.0.0.4 sent only ",
        "Could not connect to 127.0.0.5: no answer within 1 seconds",
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        asked.clear();
        Servers()->setCurrentIndex(static_cast<int>(i));
        Search("x");
        ASSERT_TRUE(UntilIdle(5s)) << i;
        ASSERT_EQ(asked.size(), 1u) << i;
        // Only the beginning is compared, because the number of bytes the slow host managed to
        // send differs from run to run.
        EXPECT_EQ(asked[0].substr(0, expected[i].size()), expected[i]);
        EXPECT_TRUE(Enabled(IDC_SEARCH_NOW) && Enabled(IDC_DOWNLOAD) && !Enabled(IDC_STOP_DOWNLOAD)) << i;
        EXPECT_FALSE(app->MessageDlg().isVisible()) << i;
        EXPECT_EQ(Search().windowTitle(), "Searching Internet : Off-Line") << i;
        EXPECT_NE(Frame().windowTitle().indexOf("(Off-Line)"), -1) << Frame().windowTitle().toStdString();
    }
}

// Starts the program without StartWithServers, so the catalogue is empty. Search Now must then
// explain what to do and leave the window idle instead of trying to reach a host without a name.
TEST_F(SearchWindowTest, SearchNowWithoutASearchSiteSaysHowToAddOne)
{
    Start();
    Command(ID_SEARCH_INTERNET);
    Idle();
    Click(IDC_SEARCH_NOW);
    EXPECT_EQ(asked,
              (std::vector<std::string>{
                  "No search site is set up. To add one, click Advanced User, enter the server's name and "
                  "its query format, and click Save Server Query."}));
    EXPECT_FALSE(Search().Busy());
    EXPECT_TRUE(Enabled(IDC_SEARCH_NOW));
    EXPECT_FALSE(app->MessageDlg().isVisible());
}

// A connection reset after the request and a page without chord links look the same to the user.
// They differ in the log, where the reset leaves the socket's error.
TEST_F(SearchWindowTest, AResetOrAnAnswerWithoutChordFilesEndsInTheNoResultsMessage)
{
    TestServer reset({.kind = ServerKind::SearchHost,
                      .answer = {},
                      .fault = ServerFault::ResetAfterRequest,
                      .port = 80,
                      .address = "127.0.0.1"});
    TestServer empty(SearchHost("<html>nothing <a href=/x.html>here</a></html>", "127.0.0.3"));
    StartWithServers({{"127.0.0.1", "/q?%s"}, {"127.0.0.3", "/q?%s"}});
    Search("x");
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(asked, (std::vector<std::string>{CSearchInternetDlg::kNoResults}));
    EXPECT_NE(Log().find("Got an error on socket 0x"), std::string::npos);

    asked.clear();
    Servers()->setCurrentIndex(1);
    Search("x");
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(asked, (std::vector<std::string>{CSearchInternetDlg::kNoResults}));
    EXPECT_TRUE(ResultTitles().empty());
    EXPECT_FALSE(app->MessageDlg().isVisible());
}

// Links that are listed like any other but fail as soon as they are opened. The full link text
// stays in the title although the address loses its part from "&id=" on.
TEST_F(SearchWindowTest, ALinkWithoutPathOrWithAnotherSchemeGivesItsMessages)
{
    // The song search site's "&id=" cut leaves nothing after the scheme.
    SetRegistryString(kProductKey, "SongSearchSite", "127.0.0.1");
    TestServer search(
        SearchHost("<a href=\"http://&id=7.txt\">empty</a><a href=\"gopher://127.0.0.2/x.txt\">old</a>"));
    StartWithServers({{"127.0.0.1", "/q?%s"}});
    Search("x");
    ASSERT_TRUE(UntilIdle());
    ASSERT_EQ(ResultTitles(), (std::vector<std::string>{"EMPTY (&id=7.txt)", "OLD (x.txt)"}));

    Click(IDC_DOWNLOAD);
    EXPECT_EQ(asked, (std::vector<std::string>{"no file name: http://",
                                               "Unable to locate . The sever may be temporarily off-line."}));
    EXPECT_TRUE(Enabled(IDC_DOWNLOAD));
    EXPECT_FALSE(Enabled(IDC_STOP_DOWNLOAD));

    asked.clear();
    ClickResult(1, true);
    EXPECT_EQ(asked, (std::vector<std::string>{"Unsupported protocol: gopher://127.0.0.2/x.txt"}));
    // The download stays in its transfer state until Stop Download.
    EXPECT_FALSE(Enabled(IDC_DOWNLOAD));
    EXPECT_TRUE(Enabled(IDC_STOP_DOWNLOAD));
    Click(IDC_STOP_DOWNLOAD);
    EXPECT_TRUE(Enabled(IDC_DOWNLOAD) && Enabled(IDC_SEARCH_NOW) && !Enabled(IDC_STOP_DOWNLOAD));
}

// Holds a transfer open on a host that never answers and tries everything a user can do meanwhile.
// The transfer starts through a redirect, so no download button was pressed for it.
TEST_F(SearchWindowTest, StopDownloadEndsATransferAndSearchNowDuringOneIsRefused)
{
    TestServer stalled(FileHost("127.0.0.2", {}));
    TestServer stall({.kind = ServerKind::FileHost,
                      .answer = {},
                      .fault = ServerFault::Stall,
                      .port = 80,
                      .address = "127.0.0.4"});
    // The redirect's follow-up is a transfer like any other: only Stop Download is enabled.
    TestServer search(SearchHost("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.4/slow.crd\r\n\r\n"
                                 "<a href=http://127.0.0.4/slow.crd>slow</a>"));
    StartWithServers({{"127.0.0.1", "/q?%s"}});
    Search("x");
    // A request at the stalled host shows that the redirect was followed and the window is waiting
    // for an answer. The checks below then cannot run before the transfer has begun.
    ASSERT_TRUE(RunUntil([&] { return stall.Requests().size() == 1; }));
    ASSERT_NE(Search().TransferSocket(), nullptr);
    EXPECT_TRUE(Search().Busy());
    EXPECT_FALSE(Enabled(IDC_SEARCH_NOW) || Enabled(IDC_DOWNLOAD));
    EXPECT_TRUE(Enabled(IDC_STOP_DOWNLOAD));
    const QString status = app->MessageDlg().Text();
    EXPECT_EQ(status, "Downloading SLOW (slow.crd) over HTTP");
    const std::vector<std::string> listed = ResultTitles();

    // Enter in the search box presses no disabled button; Search Now and Download, called all
    // the same, say that the connection is busy and change nothing else.
    QTest::keyClick(Line(IDC_SEARCH_TEXT), Qt::Key_Return);
    RunFor(20ms);
    EXPECT_TRUE(asked.empty()) << asked.front();
    // The handlers are called directly, past the disabled buttons, and each must refuse by itself.
    // The refusal has to come before Search Now empties the list, or the comparison with `listed`
    // would fail.
    Search().OnSearchNow();
    Search().OnDownload();
    EXPECT_EQ(asked, (std::vector<std::string>{"Connection busy...", "Connection busy..."}));
    EXPECT_EQ(app->MessageDlg().Text(), status);
    EXPECT_TRUE(app->MessageDlg().isVisible());
    EXPECT_EQ(ResultTitles(), listed);
    EXPECT_EQ(search.Requests().size(), 1u);
    EXPECT_NE(Log().find("Connection busy"), std::string::npos);

    // Hiding the window does not stop the transfer; Stop Download does.
    Command(ID_SEARCH_INTERNET);
    Idle();
    EXPECT_FALSE(Search().isVisible());
    EXPECT_FALSE(Frame().QueryCommand(ID_SEARCH_INTERNET).Checked());
    ASSERT_NE(Search().TransferSocket(), nullptr);
    Click(IDC_STOP_DOWNLOAD);
    EXPECT_EQ(Search().TransferSocket(), nullptr);
    EXPECT_EQ(Search().windowTitle(), "Searching Internet : Off-Line");
    EXPECT_NE(Frame().windowTitle().indexOf("(Off-Line)"), -1) << Frame().windowTitle().toStdString();
    EXPECT_TRUE(Enabled(IDC_SEARCH_NOW) && Enabled(IDC_DOWNLOAD) && !Enabled(IDC_STOP_DOWNLOAD));
    EXPECT_FALSE(app->MessageDlg().isVisible());
    // Leaves time for a late event of the closed socket to arrive. Such an event would add a third
    // message to the two counted here.
    RunFor(50ms);
    EXPECT_EQ(asked.size(), 2u);
}

// A song that comes in slowly is saved whole, whatever the user presses meanwhile.
TEST_F(SearchWindowTest, ASongOnItsWayIsSavedWholeWhateverIsPressedMeanwhile)
{
    // The 20 lines make 351 bytes, 391 with the header. At 16 bytes every 10 ms that is 25 pieces
    // in about a quarter of a second, long enough for the key presses to fall inside the transfer.
    std::string song;
    for (int line = 1; line <= 20; ++line)
        song += "C G Am F line " + std::to_string(line) + "\r\n";
    ServerOptions trickle = FileHost("127.0.0.2", {});
    trickle.fault = ServerFault::Trickle;
    trickle.answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(song.size()) + "\r\n\r\n" + song;
    trickle.trickleBytes = 16;
    trickle.pause = 10ms;
    TestServer files(trickle);
    TestServer search(SearchHost("<a href=http://127.0.0.2/slow-song.crd>slow</a>"));
    StartWithServers({{"127.0.0.1", "/q?%s"}});
    Search("x");
    ASSERT_TRUE(UntilIdle());
    Click(IDC_DOWNLOAD);
    // More than 100 bytes have come in by now, but not all, so what follows really interrupts a
    // running transfer.
    ASSERT_TRUE(RunUntil([this] { return Search().Response().size() > 100; }));
    QTest::keyClick(Line(IDC_SEARCH_TEXT), Qt::Key_Return);
    Search().OnSearchNow();
    ClickResult(0, true);
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(ReadFileBytes(Search().DownloadFolder() / "slow-song.crd"), song);
    // Enter finds its button disabled and says nothing. The direct call and the double click are
    // each refused with one message, which makes two.
    EXPECT_EQ(asked, (std::vector<std::string>{"Connection busy...", "Connection busy..."}));
    EXPECT_EQ(ResultTitles(), std::vector<std::string>{"SLOW (slow-song.crd)"});
}

// An FTP download runs on a thread of its own: the window goes on answering, and Stop Download
// ends the download at once, without a word and without a file.
TEST_F(SearchWindowTest, AnFtpDownloadLeavesTheWindowAnsweringAndStopDownloadEndsIt)
{
    TestServer silent(
        {.kind = ServerKind::SearchHost, .answer = {}, .fault = ServerFault::NeverRead, .port = 21});
    TestServer search(SearchHost("<a href=\"ftp://127.0.0.1/pub/tune.crd\">Tune</a>"));
    // A stall time of 30 seconds keeps the download from ending by itself, so that only Stop
    // Download can be what ends it.
    SetRegistryString(kProductKey, "DownloadStallSeconds", "30");
    StartWithServers({{"127.0.0.1", "/search?q=%s"}});
    Search("tune");
    ASSERT_TRUE(UntilIdle());
    captions.clear();
    const auto clicked = std::chrono::steady_clock::now();
    Click(IDC_DOWNLOAD);
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, 2s);
    EXPECT_TRUE(Search().Busy());
    EXPECT_TRUE(Enabled(IDC_STOP_DOWNLOAD));
    EXPECT_FALSE(Enabled(IDC_SEARCH_NOW) || Enabled(IDC_DOWNLOAD));
    EXPECT_EQ(app->MessageDlg().Text(), "Downloading TUNE (tune.crd) over FTP");
    bool answered = false;
    // The timer can fire only if the window's event loop runs while the download waits for its
    // silent server.
    QTimer::singleShot(50ms, &Search(), [&answered] { answered = true; });
    ASSERT_TRUE(RunUntil([&answered] { return answered; }, 2s));
    EXPECT_TRUE(Search().Busy());
    EXPECT_EQ(Search().windowTitle(), "Searching Internet : Connecting to file host 127.0.0.1");

    const auto stopped = std::chrono::steady_clock::now();
    Click(IDC_STOP_DOWNLOAD);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 2s);
    EXPECT_FALSE(Search().Busy());
    EXPECT_TRUE(Enabled(IDC_SEARCH_NOW) && Enabled(IDC_DOWNLOAD) && !Enabled(IDC_STOP_DOWNLOAD));
    EXPECT_FALSE(app->MessageDlg().isVisible());
    // Leaves time for the download thread to report late. A result that arrives after the stop
    // must be dropped without a message and must not leave a file.
    RunFor(200ms);
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_FALSE(std::filesystem::exists(Env().DataFolder() / "tune.crd"));
}

// Stop Download sets the buttons whether or not a transfer is running, so it can enable Download
// while the list is still empty. Pressing that starts no transfer and shows no message.
TEST_F(SearchWindowTest, StopDownloadWhileIdleEnablesADownloadThatFindsNothing)
{
    StartWithServers({{"127.0.0.1", "/q?%s"}});
    ASSERT_EQ(Results()->count(), 0);
    Click(IDC_STOP_DOWNLOAD);
    EXPECT_TRUE(Enabled(IDC_DOWNLOAD));
    EXPECT_FALSE(Enabled(IDC_STOP_DOWNLOAD));
    Click(IDC_DOWNLOAD);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Search().TransferSocket(), nullptr);
    // No result: the buttons stay as the download set them, until Stop Download.
    EXPECT_FALSE(Enabled(IDC_SEARCH_NOW) || Enabled(IDC_DOWNLOAD));
    EXPECT_TRUE(Enabled(IDC_STOP_DOWNLOAD));
}

// The listed results belong to the server that was asked, so they go as soon as its name is
// edited. Real key presses are sent here, because the rule is about typing.
TEST_F(SearchWindowTest, TypingInTheServerBoxEmptiesTheResults)
{
    TestServer search(SearchHost(kPage));
    StartWithServers({{"127.0.0.1", "/q?%s"}});
    Search("x");
    ASSERT_TRUE(UntilIdle());
    ASSERT_EQ(Results()->count(), 2);
    QTest::keyClicks(Servers()->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(Results()->count(), 0);
    EXPECT_FALSE(Enabled(IDC_DOWNLOAD));
    EXPECT_TRUE(Enabled(IDC_STOP_DOWNLOAD));
}

// Socket messages carry the identity of the socket they come from, so one that is no longer
// current can be told apart. Here such a message is made by hand after the stop.
TEST_F(SearchWindowTest, AStaleSocketsCloseIsReportedAndTheWindowCarriesOn)
{
    TestServer stall({.kind = ServerKind::SearchHost,
                      .answer = {},
                      .fault = ServerFault::Stall,
                      .port = 80,
                      .address = "127.0.0.1"});
    StartWithServers({{"127.0.0.1", "/q?%s"}});
    Search("x");
    ASSERT_TRUE(RunUntil([&] { return stall.Requests().size() == 1; }));
    // Taken while the socket still exists, because after Stop Download there is no transfer socket
    // left to ask.
    const unsigned long long old = Search().TransferSocket()->Identity();
    Click(IDC_STOP_DOWNLOAD);
    // A close the stopped socket posted late.
    platform::PostMessage(&Search(), WM_SOCKET_STATUS, SOCKST_CLOSED, static_cast<long long>(old));
    RunFor(20ms);
    // The text needs at most 45 characters, two fixed parts of 14, up to 16 hexadecimal digits and
    // the ending NUL, so 80 is enough. The 0x0 in it stands for having no current socket.
    char expected[80];
    std::snprintf(expected, sizeof expected, "Signal from 0x%llx, view has 0x0", old);
    // Told, and nothing else: the list and the buttons are as Stop Download left them.
    EXPECT_EQ(asked, std::vector<std::string>{expected});
    EXPECT_NE(Log().find(expected), std::string::npos);
    EXPECT_TRUE(Enabled(IDC_SEARCH_NOW));
}

// A server or a link with a port of its own is asked on that port, over the transfer socket.
TEST_F(SearchWindowTest, AServerOrALinkWithAPortIsAskedOnThatPort)
{
    ServerOptions fileOptions = FileHost("127.0.0.1", {{"/songs/a.crd", kOk + "A on its port"}});
    // Port 0 lets the system choose a free port, which is read back with Port() for the link in
    // the search page.
    fileOptions.port = 0;
    TestServer files(fileOptions);
    TestServer search({.kind = ServerKind::SearchHost,
                       .answer = "<a href=/songs/b.crd>b</a><a href=http://127.0.0.1:" +
                                 std::to_string(files.Port()) + "/songs/a.crd>a</a>"});
    const std::string server = "http://127.0.0.1:" + std::to_string(search.Port());
    StartWithServers({{server, "/q?%s"}});
    Search("x");
    ASSERT_TRUE(UntilIdle());
    EXPECT_TRUE(asked.empty()) << asked.front();
    ASSERT_EQ(Results()->count(), 2);
    // The row's user data holds the complete link. The page gave only "/songs/b.crd", so the
    // server's host and its port have been put in front. It is row 1 because "a" sorts first,
    // although the page lists it second.
    EXPECT_EQ(Results()->item(1)->data(Qt::UserRole).toByteArray().toStdString(), server + "/songs/b.crd");
    Results()->setCurrentRow(0);
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(ReadFileBytes(Search().DownloadFolder() / "a.crd"), "A on its port");
    const std::string request = files.Requests().at(0);
    // A port other than the default has to appear in the Host line. For port 80 the same line
    // carries the address alone.
    EXPECT_NE(request.find("\nHost: 127.0.0.1:" + std::to_string(files.Port()) + "\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// HTTPS

// Search hosts and file hosts over TLS: plain test servers behind a TLS front, with the test's
// own certificate authority trusted besides the system's store.
class SearchWindowHttpsTest : public SearchWindowTest
{
protected:
    // The base part runs first because the certificates are written below the folder that Env()
    // gives. The variable with the extra authority is set before a test starts the program, so
    // that the program sees it from the beginning.
    void SetUp() override
    {
        SearchWindowTest::SetUp();
        certificates = std::make_unique<TestCertificates>(Env().Root() / "tls");
        Env().Set("FRETWISE_EXTRA_CA_FILE", certificates->CaFile().string());
        for (const char* proxy : {"https_proxy", "HTTPS_PROXY"})
            Env().Set(proxy, std::nullopt);
    }
    // The plain server `options` behind a TLS front showing `certificate`.
    TlsFront& Secure(const ServerOptions& options, const std::string& certificate = "loopback")
    {
        ServerOptions plain = options;
        plain.port = 0;
        plain.address = "127.0.0.1";
        // The plain server is made first because the front needs its port. It is stored in call
        // order, so the first Secure call of a test is backends[0], and the tests read requests by
        // that index.
        backends.push_back(std::make_unique<TestServer>(plain));
        fronts.push_back(std::make_unique<TlsFront>(*certificates, certificate, backends.back()->Port()));
        return *fronts.back();
    }
    std::string Origin(const TlsFront& front) { return "https://127.0.0.1:" + std::to_string(front.Port()); }

    // Members are destroyed in reverse order: the fronts go first, then the servers behind them,
    // and the certificates last. The vectors hold pointers, so the references Secure returns stay
    // valid when more are added.
    std::unique_ptr<TestCertificates> certificates;
    std::vector<std::unique_ptr<TestServer>> backends;
    std::vector<std::unique_ptr<TlsFront>> fronts;
};

TEST_F(SearchWindowHttpsTest, AnHttpsSiteIsSearchedAndItsFilesFetchedAsOverHttp)
{
    const std::string song = "Wild World\r\nAm D G\r\n";
    // The file host is made before the search host because its port must be known when the search
    // page with its link is written. That makes it backends[0] and the search host backends[1].
    TlsFront& files = Secure(FileHost(
        "127.0.0.1", {{"/songs/wild-world.crd", "HTTP/1.1 200 OK\r\nContent-Length: " +
                                                    std::to_string(song.size()) + "\r\n\r\n" + song}}));
    TlsFront& search =
        Secure(SearchHost("HTTP/1.1 200 OK\r\n\r\n<a href=\"" + Origin(files) +
                          "/songs/wild-world.crd\">Wild World</a><a href=\"/songs/b.txt\">B</a>"));
    StartWithServers({{Origin(search), "/search?q=%s"}});
    Search("wild world");
    EXPECT_EQ(app->MessageDlg().Text().toStdString(), "Searching " + Origin(search) + "...");
    ASSERT_TRUE(UntilIdle());
    EXPECT_TRUE(asked.empty()) << asked.front();
    // A relative link lies on the server's own scheme and host.
    ASSERT_EQ(ResultTitles(), (std::vector<std::string>{"B (b.txt)", "WILD WORLD (wild-world.crd)"}));
    EXPECT_EQ(Results()->item(0)->data(Qt::UserRole).toByteArray().toStdString(),
              Origin(search) + "/songs/b.txt");
    const std::string request = backends[1]->Requests().at(0);
    // Over HTTPS the query goes out as a full HTTP/1.1 request with CR LF, unlike the bare line
    // that the plain search on port 80 sends.
    EXPECT_EQ(request.substr(0, request.find('\r')), "GET /search?q=wild+world HTTP/1.1");
    EXPECT_NE(request.find("\r\nFrom: songs@fretwise.example.org\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nUser-Agent: FRW\r\n"), std::string::npos);
    EXPECT_TRUE(InOrder(titles, {"(Connecting to query host)", "(Connected to query host)",
                                 "(Awaiting query response)", "(Receiving query response)", "(Off-Line)"}))
        << ::testing::PrintToString(titles);
    EXPECT_EQ(captions.back(), "Searching Internet : Off-Line");

    titles.clear();
    ClickResult(1, true);
    EXPECT_EQ(app->MessageDlg().Text(), "Downloading WILD WORLD (wild-world.crd) over HTTPS");
    ASSERT_TRUE(UntilIdle());
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_EQ(ReadFileBytes(Search().DownloadFolder() / "wild-world.crd"), song);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(Doc()->Title(), "wild-world.crd");
    EXPECT_TRUE(InOrder(titles, {"(Connecting to file host)", "(Connected to file host)", "(Awaiting file)",
                                 "(Receiving file)", "(Off-Line)"}))
        << ::testing::PrintToString(titles);
    const std::string fileRequest = backends[0]->Requests().at(0);
    EXPECT_EQ(fileRequest.substr(0, fileRequest.find('\r')), "GET /songs/wild-world.crd HTTP/1.1");
    EXPECT_NE(fileRequest.find("\r\nHost: 127.0.0.1:" + std::to_string(files.Port()) + "\r\n"),
              std::string::npos);
}

// The certificate and the host name it names are checked; a failure is told with its cause, and
// nothing is asked without TLS instead.
TEST_F(SearchWindowHttpsTest, ACertificateThatIsNotVouchedForIsToldAndNothingIsFetched)
{
    // The two file hosts would both answer with a song, so only the certificate check can stop
    // them. One shows a certificate of an authority that is not trusted, the other a certificate
    // made out to a different host.
    TlsFront& stranger = Secure(FileHost("127.0.0.1", {{"/a.crd", kOk + "a"}}), "untrusted");
    TlsFront& other = Secure(FileHost("127.0.0.1", {{"/b.crd", kOk + "b"}}), "other-host");
    TlsFront& search = Secure(SearchHost("HTTP/1.1 200 OK\r\n\r\n<a href=\"" + Origin(stranger) +
                                         "/a.crd\">a</a><a href=\"" + Origin(other) + "/b.crd\">b</a>"));
    StartWithServers({{Origin(search), "/q?%s"}});
    Search("x");
    ASSERT_TRUE(UntilIdle());
    ASSERT_EQ(Results()->count(), 2);
    const std::pair<int, std::string> cases[] = {{0, "certificate"}, {1, "127.0.0.1"}};
    for (const auto& [row, cause] : cases) {
        asked.clear();
        Results()->setCurrentRow(row);
        Click(IDC_DOWNLOAD);
        ASSERT_TRUE(UntilIdle());
        ASSERT_EQ(asked.size(), 1u);
        const std::string host = "127.0.0.1:" + std::to_string((row == 0 ? stranger : other).Port());
        EXPECT_EQ(asked[0].rfind("Could not connect to " + host + ": ", 0), 0u) << asked[0];
        EXPECT_NE(asked[0].find(cause), std::string::npos) << asked[0];
        EXPECT_TRUE(Enabled(IDC_SEARCH_NOW) && Enabled(IDC_DOWNLOAD) && !Enabled(IDC_STOP_DOWNLOAD));
        EXPECT_EQ(Search().windowTitle(), "Searching Internet : Off-Line");
    }
    // These two are the file hosts, in the order of the Secure calls. A connection that carried no
    // bytes may be recorded as an empty request; what must not appear is the text of one.
    for (int i = 0; i < 2; ++i)
        for (const std::string& request : backends[static_cast<std::size_t>(i)]->Requests())
            EXPECT_EQ(request, "");
    EXPECT_FALSE(std::filesystem::exists(Search().DownloadFolder() / "a.crd") ||
                 std::filesystem::exists(Search().DownloadFolder() / "b.crd"));
}

// The same answers as over HTTP give the same messages, and the same redirects are followed.
TEST_F(SearchWindowHttpsTest, ErrorsStallsAndRedirectsAreAsOverHttp)
{
    // The redirect's Location is only a path, and the answer has no links in its body. The target
    // must therefore be worked out from the Location, on the scheme, host and port of the file
    // that redirected.
    TlsFront& files =
        Secure(FileHost("127.0.0.1", {{"/gone.crd", "HTTP/1.1 404 Not Found\r\n\r\n"},
                                      {"/moved.crd", "HTTP/1.1 302 Found\r\nLocation: /new/here.crd\r\n\r\n"},
                                      {"/new/here.crd", kOk + "<pre>here</pre>"}}));
    TlsFront& stalled = Secure({.kind = ServerKind::FileHost, .answer = {}, .fault = ServerFault::Stall});
    TlsFront& search = Secure(
        SearchHost("HTTP/1.1 200 OK\r\n\r\n<a href=\"" + Origin(files) + "/gone.crd\">1</a><a href=\"" +
                   Origin(files) + "/moved.crd\">2</a><a href=\"" + Origin(stalled) + "/slow.crd\">3</a>"));
    SetRegistryString(kProductKey, "DownloadStallSeconds", "1");
    StartWithServers({{Origin(search), "/q?%s"}});
    Search("x");
    ASSERT_TRUE(UntilIdle());
    ASSERT_EQ(Results()->count(), 3) << ::testing::PrintToString(asked);
    const std::string filesHost = "127.0.0.1:" + std::to_string(files.Port());
    // The link texts are 1, 2 and 3, so the rows keep the order of the page. The empty entry in
    // the middle is the redirect, which must succeed without a message.
    const std::vector<std::string> expected = {
        "gone.crd could not be downloaded from " + filesHost +
            ". The server answered: HTTP/1.1 404 Not Found",
        "",
        "No answer from 127.0.0.1:" + std::to_string(stalled.Port()) +
            " for 1 seconds; the transfer was given up.",
    };
    for (std::size_t row = 0; row < expected.size(); ++row) {
        asked.clear();
        Results()->setCurrentRow(static_cast<int>(row));
        Click(IDC_DOWNLOAD);
        ASSERT_TRUE(UntilIdle(10s)) << row;
        EXPECT_EQ(asked, expected[row].empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{expected[row]})
            << row;
    }
    // The saved name comes from where the redirect led, not from moved.crd, the link that was
    // clicked. The list is back at its three rows after it.
    EXPECT_EQ(ReadFileBytes(Search().DownloadFolder() / "here.crd"), "here\n");
    EXPECT_EQ(ResultTitles().size(), 3u);
}

// ---------------------------------------------------------------------------------------------
// The catalogue

TEST_F(SearchWindowTest, AnEmptyStoreGivesNoServersAndTheCountryUsaWhichIsStored)
{
    // The window is not opened here. Its boxes are checked right after the start, so they must
    // have been filled without the menu command.
    Start();
    EXPECT_EQ(app->SearchDlg().ItemAs<QComboBox>(IDC_SEARCH_SERVER)->count(), 0);
    EXPECT_EQ(app->SearchDlg().ItemAs<QLineEdit>(IDC_QUERY_FORMAT)->text(), "");
    auto* countries = app->SearchDlg().ItemAs<QComboBox>(IDC_MIRROR_COUNTRY);
    EXPECT_EQ(countries->count(), 8);
    EXPECT_EQ(countries->currentText(), "USA");
    EXPECT_EQ(Setting("OLGAMirrorCountry"), "USA");
}

// Covers entries with missing values and a stored country that is not among the eight known ones.
// That country is added as a ninth and selected, so a setting from elsewhere is not lost.
TEST_F(SearchWindowTest, TheCatalogueListsBuiltInThenCustomEntriesWithErrorForMissingValues)
{
    SetRegistryString(kProductKey, "OLGAMirrorCountry", "Atlantis");
    // The count says two, but values are stored only for number 1. The missing second entry is
    // still listed, with "ERROR!" as its name and its format.
    SetRegistryString(kProductKey, "CustomSearchEngineCount", "2");
    SetRegistryString(kProductKey, "CustomSearchEngineServer1", "mine.example");
    SetRegistryString(kProductKey, "CustomSearchEngineQueryFormat1", "/mine?%s");
    // The built-in entry's format is not set (empty), nor is the second custom entry.
    StartWithServers({{"a.example", ""}});
    ASSERT_EQ(Servers()->count(), 3);
    EXPECT_EQ(Servers()->itemText(0), "a.example");
    EXPECT_EQ(Servers()->itemData(0).toString(), "ERROR!");
    EXPECT_EQ(Line(IDC_QUERY_FORMAT)->text(), "ERROR!");
    EXPECT_EQ(Servers()->itemText(1), "mine.example");
    EXPECT_EQ(Servers()->itemText(2), "ERROR!");
    EXPECT_EQ(Servers()->itemData(2).toString(), "ERROR!");
    auto* countries = Search().ItemAs<QComboBox>(IDC_MIRROR_COUNTRY);
    EXPECT_EQ(countries->count(), 9);
    EXPECT_EQ(countries->currentText(), "Atlantis");

    Servers()->setCurrentIndex(1);
    // Qt does not emit activated when the index is changed from code, so the signal is invoked by
    // hand to stand for the user's choice.
    QMetaObject::invokeMethod(Servers(), "activated", Q_ARG(int, 1));
    EXPECT_EQ(Line(IDC_QUERY_FORMAT)->text(), "/mine?%s");

    countries->setCurrentIndex(5);
    QMetaObject::invokeMethod(countries, "activated", Q_ARG(int, 5));
    EXPECT_EQ(Setting("OLGAMirrorCountry"), "Holland");
}

// Four saves in a row: a new name refused, the same name accepted, that name in another case, and
// a built-in entry. They build on one another, so their order matters.
TEST_F(SearchWindowTest, SavingAddsOrModifiesAnEntryAfterAskingAndWarnsForABuiltInOne)
{
    StartWithServers({{"a.example", "/a?%s"}});
    Click(IDC_ADVANCED_USER);
    Servers()->setEditText("new.example");
    Line(IDC_QUERY_FORMAT)->setText("/new?%s");
    // The answer is laid down before the click, because the question is asked and answered while
    // the click is being handled.
    answers = {platform::IDNO};
    Click(IDC_SAVE_SERVER_QUERY);
    EXPECT_EQ(asked, (std::vector<std::string>{CSearchInternetDlg::kAskAdd}));
    EXPECT_EQ(Servers()->count(), 1);
    // After a No, the list is unchanged and not even a count has been written to the settings.
    EXPECT_EQ(Setting("CustomSearchEngineCount"), "(not set)");

    asked.clear();
    answers = {platform::IDYES};
    Click(IDC_SAVE_SERVER_QUERY);
    EXPECT_EQ(asked, (std::vector<std::string>{CSearchInternetDlg::kAskAdd}));
    ASSERT_EQ(Servers()->count(), 2);
    EXPECT_EQ(Servers()->itemText(1), "new.example");
    EXPECT_EQ(Setting("CustomSearchEngineCount"), "1");
    EXPECT_EQ(Setting("CustomSearchEngineServer1"), "new.example");
    EXPECT_EQ(Setting("CustomSearchEngineQueryFormat1"), "/new?%s");

    // A name that differs only in case is the same entry.
    asked.clear();
    Servers()->setEditText("NEW.Example");
    Line(IDC_QUERY_FORMAT)->setText("/newer?%s");
    answers = {platform::IDYES};
    Click(IDC_SAVE_SERVER_QUERY);
    EXPECT_EQ(asked, (std::vector<std::string>{CSearchInternetDlg::kAskModify}));
    EXPECT_EQ(Servers()->count(), 2);
    EXPECT_EQ(Servers()->itemData(1).toString(), "/newer?%s");
    // The entry is found without regard to case, but the new spelling replaces the stored one. The
    // count stays at 1, since nothing was added.
    EXPECT_EQ(Setting("CustomSearchEngineServer1"), "NEW.Example");
    EXPECT_EQ(Setting("CustomSearchEngineQueryFormat1"), "/newer?%s");
    EXPECT_EQ(Setting("CustomSearchEngineCount"), "1");

    asked.clear();
    Servers()->setEditText("a.example");
    Line(IDC_QUERY_FORMAT)->setText("/changed?%s");
    answers = {platform::IDYES};
    Click(IDC_SAVE_SERVER_QUERY);
    // A built-in entry is written back under its own key, not as a custom one, and a warning
    // follows the question. Only the question takes an answer from the list, so one IDYES is
    // enough.
    EXPECT_EQ(asked,
              (std::vector<std::string>{CSearchInternetDlg::kAskModify, CSearchInternetDlg::kBuiltInReset}));
    EXPECT_EQ(Setting("SearchEngineQueryFormat1"), "/changed?%s");
}

// Custom entries are numbered without gaps, so taking out the first moves the others: c2 becomes
// number 1, c3 becomes number 2 with its format /3, and the count drops from 3 to 2.
TEST_F(SearchWindowTest, DeletingACustomEntryMovesTheLaterOnesDown)
{
    SetRegistryString(kProductKey, "CustomSearchEngineCount", "3");
    for (int n = 1; n <= 3; ++n) {
        SetRegistryString(kProductKey, "CustomSearchEngineServer" + std::to_string(n),
                          "c" + std::to_string(n));
        SetRegistryString(kProductKey, "CustomSearchEngineQueryFormat" + std::to_string(n),
                          "/" + std::to_string(n));
    }
    StartWithServers({{"built.in", "/b?%s"}});
    Click(IDC_ADVANCED_USER);

    // An unknown name and a built-in one are both turned away before the question whether to
    // delete. BUILT.IN is written in capitals to show that this lookup ignores case too.
    Servers()->setEditText("unknown.example");
    Click(IDC_DELETE_QUERY);
    Servers()->setEditText("BUILT.IN");
    Click(IDC_DELETE_QUERY);
    EXPECT_EQ(asked, (std::vector<std::string>{CSearchInternetDlg::kNotStored,
                                               CSearchInternetDlg::kCannotDeleteBuiltIn}));

    asked.clear();
    Servers()->setEditText("c1");
    answers = {platform::IDNO};
    Click(IDC_DELETE_QUERY);
    EXPECT_EQ(asked, (std::vector<std::string>{"Are you sure you wish to delete the query for c1?"}));
    EXPECT_EQ(Servers()->count(), 4);

    answers = {platform::IDYES};
    Click(IDC_DELETE_QUERY);
    ASSERT_EQ(Servers()->count(), 3);
    EXPECT_EQ(Servers()->itemText(1), "c2");
    // After the deletion the first entry is selected, and the query format box follows it.
    EXPECT_EQ(Servers()->currentIndex(), 0);
    EXPECT_EQ(Line(IDC_QUERY_FORMAT)->text(), "/b?%s");
    EXPECT_EQ(Setting("CustomSearchEngineCount"), "2");
    EXPECT_EQ(Setting("CustomSearchEngineServer1"), "c2");
    EXPECT_EQ(Setting("CustomSearchEngineQueryFormat2"), "/3");
    // The values of the old last number stay, beyond the count.
    EXPECT_EQ(Setting("CustomSearchEngineServer3"), "c3");

    // Without a stored count nothing is deleted.
    asked.clear();
    // The list still shows c3, but the settings no longer say how many custom entries there are.
    // The question is asked first, and only then is the missing count found and the deletion
    // refused.
    DeleteRegistryValue(kProductKey, "CustomSearchEngineCount");
    Servers()->setEditText("c3");
    answers = {platform::IDYES};
    Click(IDC_DELETE_QUERY);
    EXPECT_EQ(asked, (std::vector<std::string>{"Are you sure you wish to delete the query for c3?",
                                               CSearchInternetDlg::kNoCustomQueries}));
    EXPECT_EQ(Servers()->count(), 3);
}

} // namespace
} // namespace fw::test
