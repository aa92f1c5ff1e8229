// Scan and transposition speed on generated songbooks of 1 MB and 10 MB (argument 1 and 10):
// chord lines over lyric lines, slash chords, marks, directive lines and CR LF line ends, as
// chord files are written; argument 0 is 1 MB of real chord sheets, argument 2 1 MB of lyrics
// without chords.
#include "engine/song_analysis.h"
#include "engine/text_path.h"
#include "engine/transposition.h"
#include "songbook.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using fw::bench::Generator;
using fw::bench::kWords;
using fw::bench::Songbook;

// Lyric lines of the generated book's words, leaving out those that begin like a chord (A, As,
// Bad, Dad): text without chords, the cost of the scan and the transposition on their own.
std::string Lyrics(std::size_t bytes)
{
    Generator random(2027);
    std::string text;
    text.reserve(bytes + 256);
    while (text.size() < bytes) {
        for (int i = 0, n = 6 + static_cast<int>(random.Below(5)); i < n; ++i) {
            const std::string_view word = random.Pick(kWords);
            if (word.front() >= 'A' && word.front() <= 'G')
                continue;
            text += word;
            text += ' ';
        }
        text += "\r\n";
    }
    return text;
}

// Real chord sheets, one after another, to 1 MB: fewer chords a line than the generated book.
std::string RealSheets()
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(FW_CORPUS_DIR))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(FW_CORPUS_DIR))
            if (entry.is_regular_file() && entry.path().filename() != "LICENSE")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::string text;
    while (!files.empty() && text.size() < (1u << 20)) {
        for (const auto& path : files) {
            std::ifstream in(path, std::ios::binary);
            text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return text.substr(0, std::min<std::size_t>(text.size(), 1u << 20));
}

const std::string& Book(std::size_t megabytes)
{
    if (megabytes == 0) {
        static const std::string real = RealSheets();
        return real;
    }
    if (megabytes == 2) {
        static const std::string lyrics = Lyrics(1 << 20);
        return lyrics;
    }
    if (megabytes == 1) {
        static const std::string one = Songbook(1 << 20);
        return one;
    }
    static const std::string ten = Songbook(10 << 20);
    return ten;
}

void BM_ScanSong(benchmark::State& state)
{
    const std::string& text = Book(static_cast<std::size_t>(state.range(0)));
    if (text.empty())
        return state.SkipWithError("no chord sheets in " FW_CORPUS_DIR);
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::ScanSong(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The song view's case: every keystroke rescans into the analysis it already holds.
void BM_RescanSong(benchmark::State& state)
{
    const std::string& text = Book(static_cast<std::size_t>(state.range(0)));
    if (text.empty())
        return state.SkipWithError("no chord sheets in " FW_CORPUS_DIR);
    fw::SongAnalysis analysis;
    for (auto _ : state) {
        fw::ScanSong(text, analysis);
        benchmark::DoNotOptimize(analysis);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_TransposeText(benchmark::State& state)
{
    const std::string& text = Book(static_cast<std::size_t>(state.range(0)));
    if (text.empty())
        return state.SkipWithError("no chord sheets in " FW_CORPUS_DIR);
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::TransposeText(text, 2));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The same with chord lines kept in their columns: the lines on which a name changes length are
// laid out anew when they are chord lines.
void BM_TransposeKeepingColumns(benchmark::State& state)
{
    const std::string& text = Book(static_cast<std::size_t>(state.range(0)));
    if (text.empty())
        return state.SkipWithError("no chord sheets in " FW_CORPUS_DIR);
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::TransposeKeepingColumns(text, 2));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The same two on the portable path, which processors without AVX2 take.
void BM_RescanSongPortable(benchmark::State& state)
{
    const fw::TextPath before = fw::CurrentTextPath();
    fw::UseTextPath(fw::TextPath::Portable);
    BM_RescanSong(state);
    fw::UseTextPath(before);
}

void BM_TransposeTextPortable(benchmark::State& state)
{
    const fw::TextPath before = fw::CurrentTextPath();
    fw::UseTextPath(fw::TextPath::Portable);
    BM_TransposeText(state);
    fw::UseTextPath(before);
}

// The corpus as its files come, with line feeds only: what fretwise-tool and the song view write
// for such a file, its line ends as they stand.
const std::string& LineFeedSheets()
{
    static const std::string sheets = [] {
        std::string text;
        for (char c : Book(0))
            if (c != '\r')
                text += c;
        return text;
    }();
    return sheets;
}

void BM_TransposeLineFeeds(benchmark::State& state)
{
    const std::string& text = LineFeedSheets();
    if (text.empty())
        return state.SkipWithError("no chord sheets in " FW_CORPUS_DIR);
    const fw::TransposeOptions options{state.range(0) != 0, fw::LineEnds::AsWritten};
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::TransposeText(text, 2, options));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_TransposeKeepingColumnsPortable(benchmark::State& state)
{
    const fw::TextPath before = fw::CurrentTextPath();
    fw::UseTextPath(fw::TextPath::Portable);
    BM_TransposeKeepingColumns(state);
    fw::UseTextPath(before);
}

} // namespace

BENCHMARK(BM_ScanSong)->Arg(1)->Arg(10)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescanSong)->Arg(1)->Arg(10)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransposeText)->Arg(1)->Arg(10)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransposeKeepingColumns)->Arg(1)->Arg(10)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
// Argument 0 the plain transposition, 1 keeping columns.
BENCHMARK(BM_TransposeLineFeeds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescanSongPortable)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransposeTextPortable)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransposeKeepingColumnsPortable)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
