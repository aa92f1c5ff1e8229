// Properties that hold for every real chord sheet: the scan and the transposition agree with the
// plain implementation, transposing there and back is a respelling, and transposition keeps the
// chords of a song and their lengths.
#include "corpus.h"
#include "engine/chord_lines.h"
#include "engine/chord_numbers.h"
#include "engine/song_analysis.h"
#include "engine/transposition.h"
#include "reference_engine.h"
#include "text_paths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fw {
namespace {

// Reads in binary mode so that CR LF pairs reach the tests as they stand; text mode on Windows
// would fold them into line feeds and hide the differences in line ends tested below.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::filesystem::path> CorpusFiles()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FW_CORPUS_DIR))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the walk, since recursive_directory_iterator throws when its directory does
        // not exist.
        FW_SKIP_WITHOUT_CORPUS();
        m_files = CorpusFiles();
        // With no files the loops of the tests would pass without checking anything. A fatal
        // failure in SetUp also keeps the test body from running.
        ASSERT_GT(m_files.size(), 50u);
    }
    std::vector<std::filesystem::path> m_files;
};

TEST_F(CorpusTest, ScanAgreesWithThePlainImplementation)
{
    std::size_t chords = 0;
    // Carried from file to file and path to path, so a list, count or value that a rescan fails to
    // reset shows up as a difference from the expected result.
    SongAnalysis reused;
    for (const auto& path : m_files) {
        const std::string text = ReadFile(path);
        const SongAnalysis expected = reference::Scan(text);
        for (TextPath textPath : test::AvailableTextPaths()) {
            // Needs a name: an unnamed object would be destroyed at the end of this statement,
            // before the scans run.
            const test::UsingTextPath using_(textPath);
            ASSERT_EQ(ScanSong(text), expected) << path << " on the " << test::NameOf(textPath);
            ScanSong(text, reused);
            ASSERT_EQ(reused, expected) << path << " rescanned on the " << test::NameOf(textPath);
        }
        chords += expected.chords.size();
    }
    EXPECT_GT(chords, 1000u);
}

TEST_F(CorpusTest, TranspositionAgreesWithThePlainImplementation)
{
    for (const auto& path : m_files) {
        const std::string text = ReadFile(path);
        for (int shift : {0, 5, 11}) {
            const std::string expected = reference::Transpose(text, shift, LookupTable::Normal().Cells());
            for (TextPath textPath : test::AvailableTextPaths()) {
                const test::UsingTextPath using_(textPath);
                ASSERT_EQ(TransposeText(text, shift), expected)
                    << path << " by " << shift << " on the " << test::NameOf(textPath);
            }
        }
        // The lower-case replacement is the same walk with a shift of 0 and another table of
        // cells, so the plain Transpose can judge it too.
        const std::string expected = reference::Transpose(text, 0, LookupTable::LowerCase().Cells());
        for (TextPath textPath : test::AvailableTextPaths()) {
            const test::UsingTextPath using_(textPath);
            ASSERT_EQ(ReplaceLowerCaseChords(text), expected) << path << " on the " << test::NameOf(textPath);
        }
    }
}

TEST_F(CorpusTest, TransposingThereAndBackIsARespelling)
{
    for (const auto& path : m_files) {
        const std::string text = ReadFile(path);
        const std::string respelled = TransposeText(text, 0);
        // n and 12 - n add up to an octave: G has root 7, and (7 + 1 + 11) % 12 is 7 again. The
        // comparison is with a shift of 0, not with the file, because transposing also settles
        // spellings and turns lone line feeds into CR LF.
        for (int n = 1; n < 12; ++n)
            ASSERT_EQ(TransposeText(TransposeText(text, n), 12 - n), respelled) << path << " by " << n;
    }
}

TEST_F(CorpusTest, TranspositionKeepsTheChordsAndTheirLengths)
{
    for (const auto& path : m_files) {
        const std::string text = ReadFile(path);
        const SongAnalysis original = ScanSong(text);
        for (int n : {1, 2, 7}) {
            const SongAnalysis moved = ScanSong(TransposeText(text, n));
            ASSERT_EQ(moved.chords.size(), original.chords.size()) << path << " by " << n;
            for (std::size_t i = 0; i < original.chords.size(); ++i) {
                ASSERT_EQ(moved.chords[i].duration, original.chords[i].duration) << path << " chord " << i;
                // Roots wrap at the octave: B is 11, so up 2 it is 13 % 12 = 1, which is C#.
                ASSERT_EQ(moved.chords[i].root, (original.chords[i].root + n) % 12) << path << " chord " << i;
                ASSERT_EQ(moved.chords[i].minor, original.chords[i].minor) << path << " chord " << i;
            }
        }
    }
}

TEST_F(CorpusTest, KeepingColumnsAgreesWithThePlainImplementation)
{
    for (const auto& path : m_files) {
        const std::string text = ReadFile(path);
        for (int shift : {1, 2, 7, 11}) {
            for (bool asWritten : {false, true}) {
                // The two flags at the end ask the plain version for kept columns and for line
                // ends as written; the options below must say the same, or the two would answer
                // different questions.
                const std::string expected =
                    reference::Transpose(text, shift, LookupTable::Normal().Cells(), true, asWritten);
                const TransposeOptions options{true, asWritten ? LineEnds::AsWritten : LineEnds::CrLf};
                for (TextPath textPath : test::AvailableTextPaths()) {
                    const test::UsingTextPath using_(textPath);
                    ASSERT_EQ(TransposeText(text, shift, options), expected)
                        << path << " by " << shift << " on the " << test::NameOf(textPath);
                }
            }
        }
    }
}

// Every file with its line ends made line feeds: a transposition there and back writes the text a
// respelling writes, with the line feeds as they were and everything else as the CR LF rule has it.
TEST_F(CorpusTest, AFileWithLineFeedsKeepsThemThroughTransposition)
{
    for (const auto& path : m_files) {
        std::string text;
        const std::string original = ReadFile(path);
        // The return of a CR LF pair is dropped and its line feed copied on the next step; a
        // return on its own becomes a line feed. So a\r\nb\rc becomes a\nb\nc, and a return at the
        // very end counts as one on its own.
        for (std::size_t i = 0; i < original.size(); ++i) {
            if (original[i] != '\r')
                text += original[i];
            else if (i + 1 == original.size() || original[i + 1] != '\n')
                text += '\n';
        }
        if (text.find('\n') == std::string::npos)
            continue;
        ASSERT_EQ(LineEndsOf(text), LineEnds::AsWritten) << path;
        for (bool keepColumns : {false, true}) {
            const TransposeOptions own{keepColumns, LineEnds::AsWritten};
            const std::string respelled = TransposeText(text, 0, own);
            std::string withoutReturns =
                TransposeText(text, 0, TransposeOptions{keepColumns, LineEnds::CrLf});
            // The text going in holds no returns, so the ones erased here were all added by the CR
            // LF rule.
            std::erase(withoutReturns, '\r');
            ASSERT_EQ(respelled, withoutReturns) << path;
            for (int n : {1, 5, 11}) {
                const std::string back = TransposeText(TransposeText(text, n, own), 12 - n, own);
                // With columns kept, the way back need not restore the text. G A up 1 becomes G#
                // Bb, which pushes the second chord from column 2 to 3; up 11 more it is A again
                // but stays in column 3, leaving two blanks after G.
                if (!keepColumns) {
                    ASSERT_EQ(back, respelled) << path << " by " << n;
                }
                ASSERT_EQ(back.find('\r'), std::string::npos) << path << " by " << n;
                ASSERT_EQ(std::count(back.begin(), back.end(), '\n'),
                          std::count(text.begin(), text.end(), '\n'))
                    << path << " by " << n;
            }
        }
        ASSERT_EQ(ReplaceLowerCaseChords(text, LineEnds::AsWritten).find('\r'), std::string::npos) << path;
    }
}

// On chord lines a chord moves only when the chord before it grew into its place, and then to one
// blank after it; the share of chords that keep their column is printed.
TEST_F(CorpusTest, KeepingColumnsMovesOnlyTheChordsThatTouch)
{
    // These count pairs of a chord and a shift, so one chord counts once for each of the eleven
    // shifts. The plain ones measure an ordinary transposition for comparison and are printed
    // only.
    std::size_t onChordLines = 0;
    std::size_t kept = 0;
    std::size_t all = 0;
    std::size_t keptOfAll = 0;
    std::size_t keptPlain = 0;
    std::size_t keptPlainOnChordLines = 0;
    for (const auto& path : m_files) {
        const std::string text = ReadFile(path);
        const SongAnalysis before = ScanSong(text);
        for (int n = 1; n < 12; ++n) {
            const std::string moved = TransposeKeepingColumns(text, n);
            const std::string plain = TransposeText(text, n);
            const SongAnalysis after = ScanSong(moved);
            const SongAnalysis afterPlain = ScanSong(plain);
            ASSERT_EQ(after.chords.size(), before.chords.size()) << path << " by " << n;
            for (std::size_t i = 0; i < before.chords.size(); ++i) {
                auto lineStart = [](std::string_view t, std::size_t at) {
                    // At offset 0, at - 1 would wrap round to npos and rfind would search the
                    // whole text, finding some later line feed.
                    const std::size_t lineFeed = at == 0 ? std::string_view::npos : t.rfind('\n', at - 1);
                    return lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
                };
                const std::size_t start = lineStart(text, before.chords[i].start);
                // Columns are counted from the start of the chord's own line, since earlier lines
                // may have grown or gained returns and moved the offsets.
                const std::size_t column = before.chords[i].start - start;
                const std::size_t newStart = lineStart(moved, after.chords[i].start);
                const std::size_t newColumn = after.chords[i].start - newStart;
                const std::size_t plainColumn =
                    afterPlain.chords[i].start - lineStart(plain, afterPlain.chords[i].start);
                ++all;
                keptOfAll += newColumn == column ? 1 : 0;
                keptPlain += plainColumn == column ? 1 : 0;
                std::size_t end = text.find('\n', start);
                end = end == std::string::npos ? text.size() : end;
                // The return belongs to the line end. Left in, it would join the last token, and
                // by the plain implementation's rule a token with a control character rules out a
                // chord line.
                if (end > start && text[end - 1] == '\r')
                    --end;
                if (!IsChordLine(std::string_view(text).substr(start, end - start)))
                    continue;
                ++onChordLines;
                keptPlainOnChordLines += plainColumn == column ? 1 : 0;
                if (newColumn == column) {
                    ++kept;
                    continue;
                }
                // Moved: right, and its token either stayed (a name before it in the token grew,
                // as in (F)(F/C)) or moved to one blank after the token before it (or just after a tab).
                ASSERT_GT(newColumn, column) << path << " chord " << i << " by " << n;
                auto tokenStart = [](std::string_view t, std::size_t at, std::size_t from) {
                    while (at > from && t[at - 1] != ' ' && t[at - 1] != '\t')
                        --at;
                    return at;
                };
                const std::size_t token = tokenStart(moved, after.chords[i].start, newStart);
                // (F)(F/C) up 1 becomes (F#)(F#/C#): the second chord moves from column 4 to 5,
                // but its token starts in column 0 both times.
                if (token - newStart == tokenStart(text, before.chords[i].start, start) - start)
                    continue;
                // A pushed token has at least one character and a separator before it, which also
                // keeps token - 2 inside the line.
                ASSERT_GE(token, newStart + 2) << path << " chord " << i << " by " << n;
                // In G# Bb the token Bb starts at 3, with a blank at 2 and the # at 1: one blank,
                // no more.
                ASSERT_TRUE(moved[token - 1] == '\t' || (moved[token - 1] == ' ' && moved[token - 2] != ' '))
                    << path << " chord " << i << " by " << n;
            }
        }
    }
    // Besides asking for a fair sample, this keeps percent from dividing by zero: all is never
    // smaller than onChordLines.
    ASSERT_GT(onChordLines, 1000u);
    auto percent = [](std::size_t part, std::size_t whole) {
        return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    };
    std::printf(
        "Chords on chord lines that keep their column, shifts 1 to 11: %zu of %zu (%.2f%%) with "
        "keepColumns, %zu (%.2f%%) without\n"
        "All chords that keep their column: %zu of %zu (%.2f%%) with keepColumns, %zu (%.2f%%) without\n",
        kept, onChordLines, percent(kept, onChordLines), keptPlainOnChordLines,
        percent(keptPlainOnChordLines, onChordLines), keptOfAll, all, percent(keptOfAll, all), keptPlain,
        percent(keptPlain, all));
}

// The numbers of every sheet, in both styles, written back in its key: on every line that became
// numbers, the chords come back as the transposition spells them. Every other line comes back as
// it was, unless it held no chord and looked like numbers itself (a time signature, 3/4).
TEST_F(CorpusTest, NumbersGiveBackTheChords)
{
    struct Line
    {
        std::size_t start;
        std::string_view text;
    };
    auto lines = [](std::string_view text) {
        std::vector<Line> out;
        // Going on while start equals the size lets a text that ends in a line feed give a last,
        // empty line: a\n gives a at 0 and an empty line at 2. Returns stay in the line, so they
        // are compared too.
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            out.push_back({start, text.substr(start, end - start)});
            start = end + 1;
        }
        return out;
    };
    auto names = [](const ChordRecord& chord) {
        return std::string(chord.name.View()) + "/" + std::string(chord.bass.View());
    };
    std::size_t numbered = 0;
    std::size_t readAsNumbers = 0;
    for (const auto& path : m_files) {
        const std::string text = ReadFile(path);
        const int key = SongKey(text, ScanSong(text).cellCounts);
        // Written with the line ends of the text, so that line i here is line i of the original
        // and shows the spelling its numbered chords must come back in.
        const std::string respelled = TransposeKeepingColumns(text, 0, LineEnds::AsWritten);
        for (NumberStyle style : {NumberStyle::Nashville, NumberStyle::Roman}) {
            std::vector<NumberedChord> placed;
            const std::string numbers = WriteChordNumbers(text, key, style, &placed);
            std::vector<std::size_t> rewritten;
            // Offsets into the original text. They must be in rising order, since the
            // binary_search below relies on it.
            for (const NumberedChord& chord : placed)
                rewritten.push_back(chord.sourceStart);
            numbered += placed.size();
            // A key number alone cannot tell C# from Db, so the name on the key line goes along;
            // without one, C is passed.
            const std::string back = ChordsFromNumbers(numbers, key, KeyLineName(text).value_or("C"));
            const auto original = lines(text);
            const auto written = lines(numbers);
            const auto expected = lines(respelled);
            const auto returned = lines(back);
            ASSERT_EQ(returned.size(), original.size()) << path;
            for (std::size_t i = 0; i < original.size(); ++i) {
                if (written[i].text == original[i].text) {
                    if (returned[i].text != original[i].text) {
                        ASSERT_TRUE(ScanSong(original[i].text).chords.empty()) << path << " line " << i + 1;
                        ++readAsNumbers;
                    }
                    continue;
                }
                // A chord that became a number comes back respelled, any other as it was.
                const SongAnalysis was = ScanSong(original[i].text);
                const SongAnalysis spelled = ScanSong(expected[i].text);
                const SongAnalysis now = ScanSong(returned[i].text);
                ASSERT_EQ(now.chords.size(), was.chords.size()) << path << " line " << i + 1;
                for (std::size_t k = 0; k < was.chords.size(); ++k) {
                    // The scan of a line counts from the start of that line, rewritten from the
                    // start of the text: a chord at 5 in a line starting at 40 is looked up as 45.
                    const bool number = std::binary_search(rewritten.begin(), rewritten.end(),
                                                           original[i].start + was.chords[k].start);
                    ASSERT_EQ(names(now.chords[k]), names(number ? spelled.chords[k] : was.chords[k]))
                        << path << " line " << i + 1;
                }
            }
        }
    }
    std::printf("Chords written as numbers: %zu; lines without chords read as numbers: %zu\n", numbered,
                readAsNumbers);
    EXPECT_GT(numbered, 4000u);
}

} // namespace
} // namespace fw
