#include "audio/tool_run.h"
#include "corpus.h"
#include "engine/key.h"
#include "engine/song_analysis.h"

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fw {
namespace {

using ::testing::HasSubstr;

// What a shell command writes to standard output.
std::string Output(const std::string& command)
{
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    pclose(pipe);
    return out;
}

bool HavePoppler()
{
    return std::system("command -v pdftotext >/dev/null && command -v pdftoppm >/dev/null && "
                       "command -v pdftohtml >/dev/null && command -v pdfimages >/dev/null") == 0;
}

#define FW_SKIP_WITHOUT_POPPLER()                                                                            \
    do {                                                                                                     \
        if (!HavePoppler()) {                                                                                \
            if (test::RunningInContinuousIntegration())                                                      \
                FAIL() << "poppler-utils are missing";                                                       \
            GTEST_SKIP() << "poppler-utils are not installed";                                               \
        }                                                                                                    \
    } while (false)

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string RightTrimmed(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\f'))
        text.pop_back();
    return text;
}

// Tabs to stops of eight, counting a UTF-8 sequence as one column.
std::string TabsExpanded(const std::string& line)
{
    std::string out;
    int column = 0;
    for (char c : line) {
        if (c == '\t') {
            do {
                out += ' ';
            } while (++column % 8 != 0);
            continue;
        }
        out += c;
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++column;
    }
    return out;
}

std::string Quoted(const std::filesystem::path& path)
{
    return test::Quoted(path.string());
}

// A song as the book must show it: the title, the lines of its body (the source's lines without
// blank ones and, when it names the song and holds no chord, the first), the chords it writes.
struct Expected
{
    std::string title;
    std::vector<std::string> body;
    std::multiset<std::string> chordForms;
    std::string key;
};

Expected ExpectedOf(const std::string& text, const std::set<std::string>& directiveLines = {})
{
    Expected expected;
    const SongAnalysis song = ScanSong(text);
    expected.key = std::string(KeyName(DetectKey(song.cellCounts)));
    std::set<std::string> seen;
    for (const ChordRecord& chord : song.chords) {
        std::string key = std::string(chord.name.View()) + "/" + std::string(chord.bass.View());
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        if (seen.insert(key).second)
            expected.chordForms.insert(text.substr(chord.start, chord.end - chord.start));
    }
    bool first = true;
    for (const std::string& line : SplitLines(text)) {
        const std::string shown = RightTrimmed(TabsExpanded(line));
        if (shown.find_first_not_of(' ') == std::string::npos || directiveLines.count(line) > 0)
            continue;
        if (first) {
            first = false;
            expected.title = shown.substr(shown.find_first_not_of(' '));
            if (ScanSong(line).chords.empty())
                continue;
        }
        expected.body.push_back(shown);
    }
    return expected;
}

struct Book
{
    int status = -1;
    std::string err;
    std::filesystem::path pdf;
};

Book MakeBook(const std::vector<std::string>& args, const std::filesystem::path& scratch,
              const std::string& name)
{
    Book book;
    book.pdf = scratch / name;
    std::vector<std::string> all{"songbook"};
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), {"-o", book.pdf.string()});
    const test::ToolResult result = test::RunTool(all, scratch);
    book.status = result.status;
    book.err = result.err;
    return book;
}

// A text with every run of blanks as one blank, and none at either end.
std::string Collapsed(const std::string& text)
{
    std::string out;
    std::istringstream words(text);
    for (std::string word; words >> word;)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// The words of a line with the column each starts at (a UTF-8 sequence is one column).
std::vector<std::pair<std::string, int>> Words(const std::string& line)
{
    std::vector<std::pair<std::string, int>> words;
    int column = 0;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == ' ') {
            ++i;
            ++column;
            continue;
        }
        std::string word;
        const int start = column;
        while (i < line.size() && line[i] != ' ') {
            if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
                ++column;
            word += line[i++];
        }
        words.push_back({word, start});
    }
    return words;
}

struct BoxWord
{
    double xMin;
    double xMax;
    std::string text;
};

// The words of `pdftotext -bbox` by rows: words of a page with the same top, from left to right,
// the rows from the top of the first page down.
std::vector<std::vector<BoxWord>> BoxRows(const std::string& html)
{
    std::map<std::pair<int, long long>, std::vector<BoxWord>> rows;
    int page = 0;
    for (const std::string& line : SplitLines(html)) {
        if (line.find("<page ") != std::string::npos)
            ++page;
        const std::size_t at = line.find("<word xMin=\"");
        if (at == std::string::npos)
            continue;
        const auto attribute = [&](const char* name) {
            const std::size_t p = line.find(std::string(name) + "=\"") + std::strlen(name) + 2;
            return std::stod(line.substr(p));
        };
        std::string text = line.substr(line.find('>') + 1);
        text = text.substr(0, text.rfind("</word>"));
        for (const auto& [entity, c] :
             {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}}) {
            for (std::size_t p = text.find(entity); p != std::string::npos; p = text.find(entity, p + 1))
                text.replace(p, std::strlen(entity), c);
        }
        rows[{page, std::llround(attribute("yMin") * 100)}].push_back(
            {attribute("xMin"), attribute("xMax"), text});
    }
    std::vector<std::vector<BoxWord>> ordered;
    for (auto& [place, words] : rows) {
        std::sort(words.begin(), words.end(),
                  [](const BoxWord& a, const BoxWord& b) { return a.xMin < b.xMin; });
        ordered.push_back(std::move(words));
    }
    return ordered;
}

// Checks a one-song book against what the song must show: the header; every line of the body, in
// order, in the layout text; and from the words' boxes, every word and chord at its own column from
// one left edge, so that every chord stands above its syllable.
void CheckSongText(const std::filesystem::path& pdf, const Expected& expected, const std::string& what)
{
    const std::string layout = Output("pdftotext -layout " + Quoted(pdf) + " -");
    const std::vector<std::string> lines = SplitLines(layout);
    const auto title = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return Collapsed(l) == Collapsed(expected.title);
    });
    ASSERT_NE(title, lines.end()) << what << ": no title " << expected.title << "\n" << layout;
    ASSERT_NE(title + 1, lines.end());
    EXPECT_THAT(*(title + 1), HasSubstr("Key: " + expected.key)) << what;

    auto at = title + 2;
    std::vector<std::string> diagramArea;
    for (const std::string& want : expected.body) {
        const auto found = std::find_if(
            at, lines.end(), [&](const std::string& l) { return Collapsed(l) == Collapsed(want); });
        ASSERT_NE(found, lines.end()) << what << ": missing line '" << want << "'\n" << layout;
        if (at == title + 2)
            diagramArea.assign(title + 2, found);
        at = found + 1;
    }
    // One diagram title per chord the song writes, between the header and the text.
    std::multiset<std::string> titles;
    for (const std::string& line : diagramArea) {
        std::istringstream words(line);
        for (std::string word; words >> word;)
            titles.insert(word);
    }
    EXPECT_EQ(titles, expected.chordForms) << what;

    const std::vector<std::vector<BoxWord>> rows = BoxRows(Output("pdftotext -bbox " + Quoted(pdf) + " -"));
    // The body's rows follow the header's "Key:" row.
    std::size_t next = 0;
    while (next < rows.size() && rows[next].front().text != "Key:")
        ++next;
    ASSERT_LT(++next, rows.size()) << what;
    // The width of a column, from the row whose words lie farthest apart.
    double column = 0;
    int span = 0;
    for (const std::string& want : expected.body) {
        const auto words = Words(want);
        for (std::size_t r = next; r < rows.size() && words.size() > 1; ++r) {
            if (rows[r].size() != words.size() || rows[r].front().text != words.front().first ||
                rows[r].back().text != words.back().first ||
                words.back().second - words.front().second <= span)
                continue;
            span = words.back().second - words.front().second;
            column = (rows[r].back().xMin - rows[r].front().xMin) / span;
        }
    }
    ASSERT_GT(column, 0) << what;
    std::optional<double> left;
    for (const std::string& want : expected.body) {
        const auto words = Words(want);
        std::size_t r = next;
        const auto same = [&](const std::vector<BoxWord>& row) {
            if (row.size() != words.size())
                return false;
            for (std::size_t i = 0; i < row.size(); ++i)
                if (row[i].text != words[i].first)
                    return false;
            return true;
        };
        while (r < rows.size() && !same(rows[r]))
            ++r;
        ASSERT_LT(r, rows.size()) << what << ": no row of words '" << want << "'";
        for (std::size_t i = 0; i < words.size(); ++i) {
            const double edge = rows[r][i].xMin - words[i].second * column;
            if (!left)
                left = edge;
            EXPECT_NEAR(edge, *left, 0.05) << what << ": '" << words[i].first << "' of '" << want << "'";
        }
        next = r + 1;
    }
}

TEST(SongbookTool, ASongsPageHasItsHeaderEveryLineInItsColumnAndEveryChordsDiagram)
{
    FW_SKIP_WITHOUT_POPPLER();
    FW_SKIP_WITHOUT_CORPUS();
    const auto scratch = test::ScratchFolder("songbook-song");
    const std::filesystem::path corpus(FW_CORPUS_DIR);
    const std::filesystem::path songs[] = {
        corpus / "chordsheetjs-fixtures/kingdom_chords_over_words.txt",
        corpus / "chordpro-a2crd/t101.crd",
        corpus / "chordpro-a2crd/t104.crd", // tabs
        corpus / "openlp-test-resources/amazing grace.txt",
    };
    for (const std::filesystem::path& song : songs) {
        const Book book = MakeBook({song.string()}, scratch, "song.pdf");
        ASSERT_EQ(book.status, 0) << song << book.err;
        EXPECT_EQ(book.err, "");
        CheckSongText(book.pdf, ExpectedOf(test::ReadFileBytes(song)), song.string());
    }

    // The directive lines go into the header.
    const std::string example = test::ReadFileBytes(FW_FIXTURES_DIR "/../../examples/amazing-grace.crd");
    const auto file = scratch / "capo.crd";
    // The last capo line counts: the example's own says Open.
    std::ofstream(file, std::ios::binary) << example << "Capo : 3\r\n";
    const Book book = MakeBook({file.string()}, scratch, "capo.pdf");
    ASSERT_EQ(book.status, 0) << book.err;
    const std::string layout = Output("pdftotext -layout " + Quoted(book.pdf) + " -");
    std::set<std::string> directives;
    for (const std::string& line : SplitLines(example))
        for (const char* name : {"Tempo", "ChordLength", "Capo", "Strum", "[Strum", "Pick", "[Pick"})
            if (line.rfind(name, 0) == 0)
                directives.insert(line);
    Expected expected = ExpectedOf(example, directives);
    CheckSongText(book.pdf, expected, "amazing-grace.crd with a capo");
    EXPECT_THAT(layout, HasSubstr("Capo: 3"));
    EXPECT_THAT(layout, HasSubstr("Tempo: 80 bpm"));
    for (const std::string& line : directives)
        EXPECT_THAT(layout, ::testing::Not(HasSubstr(line)));
    EXPECT_EQ(Output("pdfinfo " + Quoted(book.pdf) + " | grep '^Title:'"),
              "Title:           Amazing Grace\n");
}

// The discs of the diagrams on a page rendered at 144 to the inch: areas of the diagrams' green or
// red, counted one by one.
int DiscsOnPage(const std::filesystem::path& pdf, int page, const std::filesystem::path& scratch)
{
    const auto png = scratch / "page";
    const std::string command = "pdftoppm -r 144 -png -singlefile -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " " + Quoted(pdf) + " " + Quoted(png);
    if (std::system(command.c_str()) != 0)
        return -1;
    const QImage image(QString::fromStdString(png.string() + ".png"));
    if (image.isNull())
        return -1;
    const auto isDisc = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return (c.green() >= 60 && c.red() < 60 && c.blue() < 60) ||
               (c.red() >= 100 && c.green() < 60 && c.blue() < 60);
    };
    std::vector<char> seen(static_cast<std::size_t>(image.width() * image.height()), 0);
    int discs = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (seen[y * image.width() + x] || !isDisc(x, y))
                continue;
            int area = 0;
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[y * image.width() + x] = 1;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                ++area;
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = px + dx;
                    const int ny = py + dy;
                    if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height() ||
                        seen[ny * image.width() + nx] || !isDisc(nx, ny))
                        continue;
                    seen[ny * image.width() + nx] = 1;
                    stack.push_back({nx, ny});
                }
            }
            discs += area >= 40 ? 1 : 0;
        }
    }
    return discs;
}

TEST(SongbookTool, DrawsADiscOnEveryStringOfEveryDiagramAsVectors)
{
    FW_SKIP_WITHOUT_POPPLER();
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const auto scratch = test::ScratchFolder("songbook-discs");
    const std::string song = FW_FIXTURES_DIR "/../../examples/amazing-grace.crd";
    // Ten chords: G G/B G7 C C/D D D/F# Em Am7 D7sus4.
    for (const char* where : {"top", "right", "bottom"}) {
        const Book book = MakeBook({song, "--diagrams", where}, scratch, "song.pdf");
        ASSERT_EQ(book.status, 0) << book.err;
        EXPECT_EQ(DiscsOnPage(book.pdf, 1, scratch), 60) << where;
        // Shapes and text only: no picture is embedded.
        EXPECT_EQ(SplitLines(Output("pdfimages -list " + Quoted(book.pdf))).size(), 2u) << where;
    }
    const Book none = MakeBook({song, "--diagrams", "none"}, scratch, "none.pdf");
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(DiscsOnPage(none.pdf, 1, scratch), 0);
}

TEST(SongbookTool, ABookHasContentsWithLinksBookmarksAndItsTitle)
{
    FW_SKIP_WITHOUT_POPPLER();
    const auto scratch = test::ScratchFolder("songbook-book");
    const auto folder = scratch / "songs";
    std::filesystem::create_directories(folder);
    // Name order, numbers by their value: song2 before song10; other files are no songs.
    std::ofstream(folder / "song10.crd") << "Third Song\r\nD A\r\nla la\r\n";
    std::ofstream(folder / "song2.crd") << "Second Song\r\nC G\r\nla la\r\n";
    std::ofstream(folder / "notes.pdf") << "not a song";
    const auto first = scratch / "first.crd";
    std::ofstream(first) << "First Song\r\nG C\r\nla la\r\n";
    const Book book = MakeBook({first.string(), folder.string()}, scratch, "My Book.pdf");
    ASSERT_EQ(book.status, 0) << book.err;

    const std::string contents = Output("pdftotext -layout -f 1 -l 1 " + Quoted(book.pdf) + " -");
    EXPECT_THAT(contents, HasSubstr("My Book"));
    EXPECT_THAT(contents, HasSubstr("Contents"));
    const std::vector<std::string> titles{"First Song", "Second Song", "Third Song"};
    std::size_t at = 0;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const std::size_t found = contents.find(titles[i], at);
        ASSERT_NE(found, std::string::npos) << titles[i] << "\n" << contents;
        const std::string line = contents.substr(found, contents.find('\n', found) - found);
        EXPECT_EQ(RightTrimmed(line).back(), static_cast<char>('2' + i)) << line;
        at = found;
    }
    for (int page = 2; page <= 4; ++page) {
        const std::string text = Output("pdftotext -layout -f " + std::to_string(page) + " -l " +
                                        std::to_string(page) + " " + Quoted(book.pdf) + " -");
        EXPECT_THAT(text, HasSubstr(titles[page - 2])) << page;
    }
    EXPECT_EQ(Output("pdfinfo " + Quoted(book.pdf) + " | grep -E '^(Title|Pages):'"),
              "Title:           My Book\nPages:           4\n");

    // The outline lists the contents and the songs, and each contents entry links to its page.
    const std::string xml = Output("pdftohtml -xml -i -stdout " + Quoted(book.pdf) + " 2>/dev/null");
    EXPECT_THAT(xml, HasSubstr("<item page=\"1\">Contents</item>"));
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const std::string page = std::to_string(i + 2);
        EXPECT_THAT(xml, HasSubstr("<item page=\"" + page + "\">" + titles[i] + "</item>"));
        EXPECT_THAT(xml, HasSubstr("#" + page + "\">" + titles[i] + "</a>"));
    }

    // Packed, the three short songs share the page after the contents.
    const Book packed =
        MakeBook({first.string(), folder.string(), "--pack", "--title", "Packed"}, scratch, "packed.pdf");
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(Output("pdfinfo " + Quoted(packed.pdf) + " | grep -E '^(Title|Pages):'"),
              "Title:           Packed\nPages:           2\n");
}

TEST(SongbookTool, OptionsForPaperColumnsAndTransposition)
{
    FW_SKIP_WITHOUT_POPPLER();
    const auto scratch = test::ScratchFolder("songbook-options");
    const auto song = scratch / "song.crd";
    std::ofstream(song) << "Song\r\nG       C      D/F#  G\r\nAmazing grace how sweet\r\n";
    const Book letter = MakeBook({song.string(), "--paper", "letter", "--columns", "2"}, scratch, "l.pdf");
    ASSERT_EQ(letter.status, 0) << letter.err;
    EXPECT_THAT(Output("pdfinfo " + Quoted(letter.pdf)), HasSubstr("612 x 792 pts (letter)"));
    const Book up = MakeBook({song.string(), "--transpose", "+2", "--diagrams", "none"}, scratch, "t.pdf");
    ASSERT_EQ(up.status, 0) << up.err;
    const std::string text = Output("pdftotext -layout " + Quoted(up.pdf) + " -");
    // E/G# takes the blank after it, and the last A stays above its syllable.
    EXPECT_THAT(text, HasSubstr("A       D      E/G# A"));
    EXPECT_THAT(text, HasSubstr("Key: A Major"));
}

TEST(SongbookTool, RefusesWhatItCannotMake)
{
    const auto scratch = test::ScratchFolder("songbook-refused");
    const auto song = scratch / "song.crd";
    std::ofstream(song) << "Song\r\nG\r\n";
    const std::string pdf = (scratch / "out.pdf").string();
    const std::vector<std::vector<std::string>> usage = {
        {"songbook", "-o", pdf},
        {"songbook", song.string()},
        {"songbook", song.string(), "-o", (scratch / "out.png").string()},
        {"songbook", song.string(), "-o", "-"},
        {"songbook", song.string(), "-o", pdf, "--paper", "a5"},
        {"songbook", song.string(), "-o", pdf, "--columns", "3"},
        {"songbook", song.string(), "-o", pdf, "--diagrams", "left"},
        {"songbook", song.string(), "-o", pdf, "--variation", "13"},
        {"songbook", song.string(), "-o", pdf, "--stretch", "2"},
        {"songbook", song.string(), "-o", pdf, "--transpose", "x"},
        {"songbook", song.string(), "-o", pdf, "--transpose", "25"},
        {"songbook", song.string(), "-o", pdf, "--sideways"},
    };
    for (const auto& args : usage) {
        const auto result = test::RunTool(args, scratch);
        EXPECT_EQ(result.status, 2) << args.back() << result.err;
        EXPECT_EQ(result.err.rfind("fretwise-tool: ", 0), 0u) << result.err;
        EXPECT_FALSE(std::filesystem::exists(pdf)) << args.back();
    }
    const auto missing = test::RunTool({"songbook", (scratch / "none.crd").string(), "-o", pdf}, scratch);
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("cannot read"));
    const auto unwritable = test::RunTool(
        {"songbook", song.string(), "-o", (scratch / "no-folder" / "out.pdf").string()}, scratch);
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_THAT(unwritable.err, HasSubstr("cannot write"));
    std::filesystem::create_directories(scratch / "empty");
    EXPECT_EQ(test::RunTool({"songbook", (scratch / "empty").string(), "-o", pdf}, scratch).status, 1);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

} // namespace
} // namespace fw
