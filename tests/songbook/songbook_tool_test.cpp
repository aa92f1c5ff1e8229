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

// A disc of a diagram on a rendered page: its centre in pixels and whether it is red (a string
// fingered above the nut or capo) or green.
struct Disc
{
    double x = 0;
    double y = 0;
    bool fretted = false;
};

// A page rendered at 144 to the inch; a null image when it could not be.
QImage RenderedPage(const std::filesystem::path& pdf, int page, const std::filesystem::path& scratch)
{
    const auto png = scratch / "page";
    const std::string command = "pdftoppm -r 144 -png -singlefile -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " " + Quoted(pdf) + " " + Quoted(png);
    if (std::system(command.c_str()) != 0)
        return QImage();
    return QImage(QString::fromStdString(png.string() + ".png"));
}

// The discs of the diagrams on a page rendered at 144 to the inch: areas of the diagrams' green or
// red, found one by one, from the top row down and from left to right within a row.
std::vector<Disc> Discs(const QImage& image)
{
    std::vector<Disc> discs;
    const auto colour = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        if (c.green() >= 60 && c.red() < 60 && c.blue() < 60)
            return 1;
        if (c.red() >= 100 && c.green() < 60 && c.blue() < 60)
            return 2;
        return 0;
    };
    std::vector<char> seen(static_cast<std::size_t>(image.width() * image.height()), 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int kind = colour(x, y);
            if (seen[y * image.width() + x] || kind == 0)
                continue;
            int area = 0;
            double sumX = 0;
            double sumY = 0;
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[y * image.width() + x] = 1;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                ++area;
                sumX += px;
                sumY += py;
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = px + dx;
                    const int ny = py + dy;
                    if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height() ||
                        seen[ny * image.width() + nx] || colour(nx, ny) != kind)
                        continue;
                    seen[ny * image.width() + nx] = 1;
                    stack.push_back({nx, ny});
                }
            }
            if (area >= 40)
                discs.push_back({sumX / area, sumY / area, kind == 2});
        }
    }
    // Each band of discs is a row of diagrams, read from left to right.
    std::sort(discs.begin(), discs.end(), [](const Disc& a, const Disc& b) { return a.y < b.y; });
    std::vector<Disc> ordered;
    for (std::size_t i = 0; i < discs.size();) {
        std::size_t j = i + 1;
        // A diagram is 115 pixels high, a row of them 177 apart.
        while (j < discs.size() && discs[j].y - discs[i].y < 140)
            ++j;
        std::sort(discs.begin() + static_cast<std::ptrdiff_t>(i),
                  discs.begin() + static_cast<std::ptrdiff_t>(j),
                  [](const Disc& a, const Disc& b) { return a.x < b.x; });
        ordered.insert(ordered.end(), discs.begin() + static_cast<std::ptrdiff_t>(i),
                       discs.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
    }
    return ordered;
}

int DiscsOnPage(const std::filesystem::path& pdf, int page, const std::filesystem::path& scratch)
{
    const QImage image = RenderedPage(pdf, page, scratch);
    return image.isNull() ? -1 : static_cast<int>(Discs(image).size());
}

// Two lists of discs with the same places and colours, to a pixel.
bool SameDiscs(const std::vector<Disc>& a, const std::vector<Disc>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].x - b[i].x) > 1 || std::abs(a[i].y - b[i].y) > 1 || a[i].fretted != b[i].fretted)
            return false;
    return true;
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

// The pixels of grey or black ink (the fret label's) in columns [from, to) of rows [top, bottom).
int InkPixels(const QImage& image, double from, double to, double top, double bottom)
{
    int ink = 0;
    for (int y = std::max(0, static_cast<int>(top)); y < std::min(image.height(), static_cast<int>(bottom));
         ++y)
        for (int x = std::max(0, static_cast<int>(from)); x < std::min(image.width(), static_cast<int>(to));
             ++x) {
            const QColor c = image.pixelColor(x, y);
            ink +=
                std::max({c.red(), c.green(), c.blue()}) < 200 &&
                        std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) <
                            30
                    ? 1
                    : 0;
        }
    return ink;
}

// The header's values on a page of a book: the lines below the title up to the first blank one,
// with every run of blanks as one.
std::string HeaderOfPage(const std::filesystem::path& pdf, int page = 1)
{
    const std::vector<std::string> lines =
        SplitLines(Output("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
                          " " + Quoted(pdf) + " -"));
    std::string header;
    for (std::size_t i = 1; i < lines.size() && !Collapsed(lines[i]).empty(); ++i)
        header += (header.empty() ? "" : " ") + Collapsed(lines[i]);
    return header;
}

TEST(SongbookTool, LeftHandedDiagramsAreTheRightHandedOnesMirrored)
{
    FW_SKIP_WITHOUT_POPPLER();
    const auto scratch = test::ScratchFolder("songbook-left");
    const auto song = scratch / "song.crd";
    // With the capo at 3 every diagram has its fret label and a string at the capo.
    std::ofstream(song) << "Song\r\nCapo : 3\r\nC    G    Am   Em\r\nla   la   la   la\r\n";
    const Book right = MakeBook({song.string()}, scratch, "right.pdf");
    const Book left = MakeBook({song.string(), "--left-handed"}, scratch, "left.pdf");
    ASSERT_EQ(right.status, 0) << right.err;
    ASSERT_EQ(left.status, 0) << left.err;
    const QImage rightPage = RenderedPage(right.pdf, 1, scratch);
    const QImage leftPage = RenderedPage(left.pdf, 1, scratch);
    const std::vector<Disc> r = Discs(rightPage);
    const std::vector<Disc> l = Discs(leftPage);
    ASSERT_EQ(r.size(), 24u);
    ASSERT_EQ(l.size(), 24u);
    for (std::size_t d = 0; d < 4; ++d) {
        // Each grid stays where it is; its strings run the other way: the high one at the left.
        const double axis = (r[6 * d].x + r[6 * d + 5].x) / 2;
        EXPECT_NEAR((l[6 * d].x + l[6 * d + 5].x) / 2, axis, 1) << d;
        bool differs = false;
        for (std::size_t k = 0; k < 6; ++k) {
            const Disc& a = r[6 * d + k];
            const Disc& b = l[6 * d + 5 - k];
            EXPECT_NEAR(b.x, 2 * axis - a.x, 1) << d << " string " << k;
            EXPECT_NEAR(b.y, a.y, 1) << d << " string " << k;
            EXPECT_EQ(b.fretted, a.fretted) << d << " string " << k;
            differs = differs || std::abs(l[6 * d + k].y - a.y) > 1;
        }
        EXPECT_TRUE(differs) << d << ": the chord's picture is its own mirror image";
        // The fret label ("3 fr"), beside the top fret: right of the grid right-handed, left of it
        // left-handed. Here the grid is 115 pixels wide and the label 19 wide, 60 from the middle;
        // the next diagram's is 150 farther.
        const double nut = std::min(
            {r[6 * d].y, r[6 * d + 1].y, r[6 * d + 2].y, r[6 * d + 3].y, r[6 * d + 4].y, r[6 * d + 5].y});
        const auto label = [&](const QImage& page, int side) {
            return InkPixels(page, side > 0 ? axis + 59 : axis - 76, side > 0 ? axis + 76 : axis - 59,
                             nut - 10, nut + 10);
        };
        EXPECT_GE(label(rightPage, 1), 10) << d;
        EXPECT_EQ(label(rightPage, -1), 0) << d;
        EXPECT_GE(label(leftPage, -1), 10) << d;
        EXPECT_EQ(label(leftPage, 1), 0) << d;
    }
    // The text is the same.
    EXPECT_EQ(Output("pdftotext -layout " + Quoted(left.pdf) + " -"),
              Output("pdftotext -layout " + Quoted(right.pdf) + " -"));
}

TEST(SongbookTool, TheDiagramsFollowTheSongsTuningElseTheOneChosenAndTheHeaderNamesIt)
{
    FW_SKIP_WITHOUT_POPPLER();
    const auto scratch = test::ScratchFolder("songbook-tuning");
    const std::string chords = "G    C    D    Em\r\nla   la   la   la\r\n";
    const auto plain = scratch / "plain.crd";
    std::ofstream(plain) << "Song\r\n" << chords;
    const auto own = scratch / "own.crd";
    std::ofstream(own) << "Song\r\nTuning : Open G\r\n" << chords;

    const Book standard = MakeBook({plain.string()}, scratch, "standard.pdf");
    const Book chosen = MakeBook({plain.string(), "--tuning", "OpenG"}, scratch, "chosen.pdf");
    const Book songs = MakeBook({own.string(), "--tuning", "D A D G A D"}, scratch, "songs.pdf");
    const Book typed = MakeBook({plain.string(), "--tuning", "c g c f a d"}, scratch, "typed.pdf");
    for (const Book* book : {&standard, &chosen, &songs, &typed})
        ASSERT_EQ(book->status, 0) << book->err;
    const auto header = [](const Book& book) { return HeaderOfPage(book.pdf); };
    const std::string key = "Key: " + ExpectedOf("Song\r\n" + chords).key;
    EXPECT_EQ(header(standard), key);
    EXPECT_EQ(header(chosen), key + " Tuning: Open G (D G D G B D)");
    // The song's own line wins over --tuning, and stays out of the text.
    EXPECT_EQ(header(songs), key + " Tuning: Open G (D G D G B D)");
    EXPECT_THAT(Output("pdftotext -layout " + Quoted(songs.pdf) + " -"),
                ::testing::Not(HasSubstr("Tuning :")));
    EXPECT_EQ(header(typed), key + " Tuning: C G C F A D");

    // The same shapes for the tuning chosen and the song's own, others in standard tuning: G in
    // Open G rings open but for the A string's B at the fourth fret.
    const std::vector<Disc> standardDiscs = Discs(RenderedPage(standard.pdf, 1, scratch));
    const std::vector<Disc> chosenDiscs = Discs(RenderedPage(chosen.pdf, 1, scratch));
    const std::vector<Disc> songsDiscs = Discs(RenderedPage(songs.pdf, 1, scratch));
    ASSERT_EQ(chosenDiscs.size(), 24u);
    EXPECT_TRUE(SameDiscs(chosenDiscs, songsDiscs));
    EXPECT_FALSE(SameDiscs(chosenDiscs, standardDiscs));
    std::vector<bool> fretted;
    for (std::size_t k = 0; k < 6; ++k)
        fretted.push_back(chosenDiscs[k].fretted);
    EXPECT_THAT(fretted, ::testing::ElementsAre(false, true, false, false, false, false));
    EXPECT_NEAR(chosenDiscs[1].y - chosenDiscs[0].y, 4 * 19.2, 1);
}

TEST(SongbookTool, TheCapoAdviceSetsEachSongsCapoAndSaysSoInTheHeader)
{
    FW_SKIP_WITHOUT_POPPLER();
    const auto scratch = test::ScratchFolder("songbook-advice");
    const std::string chords = "Eb   Ab   Bb   Cm\r\nla   la   la   la\r\n";
    const auto song = scratch / "eb.crd";
    std::ofstream(song) << "Flat Song\r\nTempo : 80\r\n" << chords;
    const auto capoOne = scratch / "capo.crd";
    std::ofstream(capoOne) << "Flat Song\r\nTempo : 80\r\nCapo : 1\r\n" << chords;
    const auto open = scratch / "open.crd";
    std::ofstream(open) << "Open Song\r\nG    C    D    G\r\nla   la   la   la\r\n";

    const Book advised = MakeBook({song.string(), "--capo-advice"}, scratch, "advised.pdf");
    const Book written = MakeBook({capoOne.string()}, scratch, "written.pdf");
    ASSERT_EQ(advised.status, 0) << advised.err;
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(HeaderOfPage(advised.pdf), "Key: Eb Major / C Minor Capo 1 (advised): D G A Bm Tempo: 80 bpm");
    // The song keeps its chords; its diagrams are those of the song with the capo at 1.
    const std::vector<std::string> lines =
        SplitLines(Output("pdftotext -layout " + Quoted(advised.pdf) + " -"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return Collapsed(line) == "Eb Ab Bb Cm"; }));
    EXPECT_TRUE(SameDiscs(Discs(RenderedPage(advised.pdf, 1, scratch)),
                          Discs(RenderedPage(written.pdf, 1, scratch))));
    EXPECT_EQ(HeaderOfPage(written.pdf), "Key: Eb Major / C Minor Capo: 1 Tempo: 80 bpm");

    // In a book every song is judged on its own: one easiest as it is shows as without the
    // advice, as does one whose own capo is the best.
    const Book book =
        MakeBook({song.string(), open.string(), capoOne.string(), "--capo-advice"}, scratch, "book.pdf");
    ASSERT_EQ(book.status, 0) << book.err;
    EXPECT_EQ(HeaderOfPage(book.pdf, 2), "Key: Eb Major / C Minor Capo 1 (advised): D G A Bm Tempo: 80 bpm");
    EXPECT_EQ(HeaderOfPage(book.pdf, 3), "Key: G Major / E Minor");
    EXPECT_EQ(HeaderOfPage(book.pdf, 4), "Key: Eb Major / C Minor Capo: 1 Tempo: 80 bpm");
    // On the song's tuning: the one chosen, or its own.
    const auto detuned = scratch / "detuned.crd";
    std::ofstream(detuned) << "Flat Song\r\nTuning : Half step down\r\n" << chords;
    const Book tuned = MakeBook({song.string(), detuned.string(), "--capo-advice", "--tuning", "OpenG"},
                                scratch, "tuned.pdf");
    ASSERT_EQ(tuned.status, 0) << tuned.err;
    EXPECT_EQ(
        HeaderOfPage(tuned.pdf, 2),
        "Key: Eb Major / C Minor Tuning: Open G (D G D G B D) Capo 8 (advised): G C D Em Tempo: 80 bpm");
    EXPECT_EQ(
        HeaderOfPage(tuned.pdf, 3),
        "Key: Eb Major / C Minor Tuning: Half step down (Eb Ab Db Gb Bb Eb) Capo 2 (advised): C# F# G# Bbm");

    // Values too long for a line go on to the next lines, before the diagrams.
    const auto many = scratch / "many.crd";
    std::ofstream(many) << "Many Chords\r\nTempo : 100\r\n"
                           "C C# D Eb E F F# G G# A Bb B Cm C#m Dm Ebm Em Fm F#m Gm\r\nla\r\n";
    const Book wrapped =
        MakeBook({many.string(), "--capo-advice", "--tuning", "Half step down"}, scratch, "many.pdf");
    ASSERT_EQ(wrapped.status, 0) << wrapped.err;
    const std::vector<std::string> manyLines =
        SplitLines(Output("pdftotext -layout " + Quoted(wrapped.pdf) + " -"));
    ASSERT_GT(manyLines.size(), 5u);
    EXPECT_EQ(Collapsed(manyLines[1]), "Key: C Major / A Minor Tuning: Half step down (Eb Ab Db Gb Bb Eb)");
    EXPECT_EQ(Collapsed(manyLines[2]).rfind("Capo ", 0), 0u) << manyLines[2];
    EXPECT_THAT(manyLines[2], HasSubstr("(advised):"));
    EXPECT_EQ(Collapsed(manyLines[3]), "Tempo: 100 bpm");
    EXPECT_EQ(Collapsed(manyLines[5]).rfind("C C# D Eb E F", 0), 0u) << manyLines[5];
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
        {"songbook", song.string(), "-o", pdf, "--tuning", "E A D G B"},
        {"songbook", song.string(), "-o", pdf, "--tuning"},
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
