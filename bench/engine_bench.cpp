// Scan and transposition speed on generated songbooks of 1, 16 and 64 MB (chord lines over lyric
// lines, slash chords, marks, directive lines and CR LF line ends, as chord files are written), on
// 1 MB of the real chord sheets of the corpus (its songs only) and on 1 MB of lyrics without
// chords; and how a fresh scan compares with a rescan of the same text, measured in turns. The
// transposition also keeping chord lines in their columns.
#include "engine/song_analysis.h"
#include "engine/text_path.h"
#include "engine/transposition.h"
#include "song_files.h"
#include "songbook.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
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

enum class Kind
{
    Generated,
    Real,
    Lyrics,
};

struct Book
{
    const char* name; // as the benchmark's name ends
    Kind kind;
    std::size_t megabytes;
};

constexpr std::array<Book, 5> kBooks{{
    {"generated_1MB", Kind::Generated, 1},
    {"generated_16MB", Kind::Generated, 16},
    {"generated_64MB", Kind::Generated, 64},
    {"real_1MB", Kind::Real, 1},
    {"lyrics_1MB", Kind::Lyrics, 1},
}};

// Made on first use and kept: a benchmark that is filtered out makes no book.
const std::string& Text(const Book& book)
{
    static std::map<const Book*, std::unique_ptr<const std::string>> made;
    auto& text = made[&book];
    if (!text) {
        const std::size_t bytes = book.megabytes << 20;
        text = std::make_unique<const std::string>(book.kind == Kind::Generated ? Songbook(bytes)
                                                   : book.kind == Kind::Lyrics
                                                       ? Lyrics(bytes)
                                                       : fw::bench::SongsOfSize(FW_CORPUS_DIR, bytes));
    }
    return *text;
}

void SetBytes(benchmark::State& state, const std::string& text)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// A scan into a new analysis, as ScanSong(text) returns it, and the analysis dropped.
void BM_ScanSong(benchmark::State& state, const Book* book)
{
    const std::string& text = Text(*book);
    if (text.empty())
        return state.SkipWithError("no chord sheets in " FW_CORPUS_DIR);
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::ScanSong(text));
    SetBytes(state, text);
}

// The song view's case: every keystroke rescans into the analysis it already holds.
void BM_RescanSong(benchmark::State& state, const Book* book)
{
    const std::string& text = Text(*book);
    if (text.empty())
        return state.SkipWithError("no chord sheets in " FW_CORPUS_DIR);
    fw::SongAnalysis analysis;
    for (auto _ : state) {
        fw::ScanSong(text, analysis);
        benchmark::DoNotOptimize(analysis);
    }
    SetBytes(state, text);
}

void BM_TransposeText(benchmark::State& state, const Book* book)
{
    const std::string& text = Text(*book);
    if (text.empty())
        return state.SkipWithError("no chord sheets in " FW_CORPUS_DIR);
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::TransposeText(text, 2));
    SetBytes(state, text);
}

// The same with chord lines kept in their columns: the lines on which a name changes length are
// judged, and the chord lines among them laid out anew.
void BM_TransposeKeepingColumns(benchmark::State& state, const Book* book)
{
    const std::string& text = Text(*book);
    if (text.empty())
        return state.SkipWithError("no chord sheets in " FW_CORPUS_DIR);
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::TransposeKeepingColumns(text, 2));
    SetBytes(state, text);
}

// A book with line feeds only, as the corpus's files come: what fretwise-tool and the song view
// write for such a file keeps its line ends as they stand.
const std::string& LineFeedText(const Book& book)
{
    static std::map<const Book*, std::unique_ptr<const std::string>> made;
    auto& text = made[&book];
    if (!text) {
        std::string lineFeeds;
        for (char c : Text(book))
            if (c != '\r')
                lineFeeds += c;
        text = std::make_unique<const std::string>(std::move(lineFeeds));
    }
    return *text;
}

template <bool KeepColumns> void BM_TransposeLineFeeds(benchmark::State& state, const Book* book)
{
    const std::string& text = LineFeedText(*book);
    if (text.empty())
        return state.SkipWithError("no chord sheets in " FW_CORPUS_DIR);
    const fw::TransposeOptions options{KeepColumns, fw::LineEnds::AsWritten};
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::TransposeText(text, 2, options));
    SetBytes(state, text);
}

// A fresh scan and a rescan of the same text in turns, so that the load of the machine falls on
// both alike: the median of the ratios of each turn, without and with the drop of the fresh
// scan's analysis, and the median times.
void BM_FreshScanToRescan(benchmark::State& state, const Book* book)
{
    using Clock = std::chrono::steady_clock;
    const std::string& text = Text(*book);
    fw::SongAnalysis held;
    fw::ScanSong(text, held);
    std::vector<double> fresh, dropped, rescan, ratio, ratioWithDrop;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto analysis = std::make_unique<fw::SongAnalysis>(fw::ScanSong(text));
        benchmark::DoNotOptimize(analysis->chords.data());
        const auto t1 = Clock::now();
        analysis.reset();
        const auto t2 = Clock::now();
        fw::ScanSong(text, held);
        benchmark::DoNotOptimize(held);
        const auto t3 = Clock::now();
        const std::chrono::duration<double, std::milli> f = t1 - t0, d = t2 - t0, r = t3 - t2;
        fresh.push_back(f.count());
        dropped.push_back(d.count());
        rescan.push_back(r.count());
        ratio.push_back(f / r);
        ratioWithDrop.push_back(d / r);
        state.SetIterationTime(std::chrono::duration<double>(t3 - t0).count());
    }
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["fresh_ms"] = median(fresh);
    state.counters["rescan_ms"] = median(rescan);
    state.counters["ratio"] = median(ratio);
    state.counters["ratio_with_drop"] = median(ratioWithDrop);
}

// The portable path, which processors without AVX2 take.
template <void (*Measure)(benchmark::State&, const Book*)>
void OnPortablePath(benchmark::State& state, const Book* book)
{
    const fw::TextPath before = fw::CurrentTextPath();
    fw::UseTextPath(fw::TextPath::Portable);
    Measure(state, book);
    fw::UseTextPath(before);
}

void Register()
{
    struct Measure
    {
        const char* name;
        void (*run)(benchmark::State&, const Book*);
    };
    for (const Measure& m : {Measure{"BM_ScanSong", BM_ScanSong}, Measure{"BM_RescanSong", BM_RescanSong},
                             Measure{"BM_TransposeText", BM_TransposeText}})
        for (const Book& book : kBooks)
            benchmark::RegisterBenchmark((std::string(m.name) + "/" + book.name).c_str(), m.run, &book)
                ->Unit(benchmark::kMillisecond);
    // Keeping chord lines in their columns, on every book and path, and on the real sheets with
    // their own line feeds.
    for (const Book& book : kBooks)
        benchmark::RegisterBenchmark(("BM_TransposeKeepingColumns/" + std::string(book.name)).c_str(),
                                     BM_TransposeKeepingColumns, &book)
            ->Unit(benchmark::kMillisecond);
    for (const Book& book : kBooks) {
        if (book.megabytes == 1)
            benchmark::RegisterBenchmark(
                ("BM_TransposeKeepingColumnsPortable/" + std::string(book.name)).c_str(),
                OnPortablePath<BM_TransposeKeepingColumns>, &book)
                ->Unit(benchmark::kMillisecond);
        if (book.kind == Kind::Real) {
            benchmark::RegisterBenchmark(("BM_TransposeLineFeeds/" + std::string(book.name)).c_str(),
                                         BM_TransposeLineFeeds<false>, &book)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(
                ("BM_TransposeKeepingColumnsLineFeeds/" + std::string(book.name)).c_str(),
                BM_TransposeLineFeeds<true>, &book)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const Measure& m : {Measure{"BM_RescanSongPortable", OnPortablePath<BM_RescanSong>},
                             Measure{"BM_TransposeTextPortable", OnPortablePath<BM_TransposeText>}})
        for (const Book& book : kBooks)
            if (book.megabytes == 1)
                benchmark::RegisterBenchmark((std::string(m.name) + "/" + book.name).c_str(), m.run, &book)
                    ->Unit(benchmark::kMillisecond);
    for (const Book& book : kBooks)
        if (book.kind == Kind::Generated)
            benchmark::RegisterBenchmark(("BM_FreshScanToRescan/" + std::string(book.name)).c_str(),
                                         BM_FreshScanToRescan, &book)
                ->UseManualTime()
                ->Iterations(book.megabytes >= 64 ? 9 : 31)
                ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
