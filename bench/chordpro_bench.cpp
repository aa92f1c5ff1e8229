// Converting a 16 MB songbook to ChordPro and back, on one core: the generated book of
// bench/songbook.h (chord lines over lyric lines, slash chords, marks, directive lines, CR LF),
// and the real chord sheets of ../shared/corpus one after another (those in ChordPro read as
// chords over lyrics first), argument 1 and 0.
#include "engine/chordpro_convert.h"
#include "songbook.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBookSize = 16u << 20;

std::string RealSheets()
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(FW_CORPUS_DIR))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(FW_CORPUS_DIR))
            if (entry.is_regular_file() && entry.path().filename() != "LICENSE")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::string text;
    while (!files.empty() && text.size() < kBookSize) {
        for (const auto& path : files) {
            std::ifstream in(path, std::ios::binary);
            const std::string song(std::istreambuf_iterator<char>(in), {});
            text += fw::ToChordsOverLyrics(song);
            if (!text.empty() && text.back() != '\n')
                text += "\r\n";
        }
    }
    return text;
}

const std::string& ChordsOverLyrics(std::int64_t which)
{
    static const std::string generated = fw::bench::Songbook(kBookSize);
    static const std::string real = RealSheets();
    return which == 1 ? generated : real;
}

const std::string& ChordPro(std::int64_t which)
{
    static const std::string generated = fw::ToChordPro(ChordsOverLyrics(1));
    static const std::string real = fw::ToChordPro(ChordsOverLyrics(0));
    return which == 1 ? generated : real;
}

void BM_ToChordPro(benchmark::State& state)
{
    const std::string& book = ChordsOverLyrics(state.range(0));
    if (book.empty())
        return state.SkipWithError("no chord sheets in " FW_CORPUS_DIR);
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::ToChordPro(book));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.size()));
}

void BM_ToChordsOverLyrics(benchmark::State& state)
{
    const std::string& book = ChordPro(state.range(0));
    if (book.empty())
        return state.SkipWithError("no chord sheets in " FW_CORPUS_DIR);
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::ToChordsOverLyrics(book));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.size()));
}

} // namespace

BENCHMARK(BM_ToChordPro)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToChordsOverLyrics)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
