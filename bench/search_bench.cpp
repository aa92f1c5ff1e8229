// The result-page parser and the percent decoder on pages a search host sends: a realistic
// result page of 60 links (about 12 KB), a long one of 10,000 (about 1.6 MB), two 4 MB pages (the
// most a transfer delivers) of anchors built to make each anchor scan far or to crowd the list,
// and texts that need one decoding pass per escape.
#include "search/logic/link_text.h"
#include "search/logic/result_page.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

std::string ResultPage(int links)
{
    std::string page = "<html><head><title>Chord search</title></head><body><table>\r\n";
    for (int i = 0; i < links; ++i) {
        page += "<tr><td class=\"n\">" + std::to_string(i + 1) + "</td><td><a href=\"/tabs/artist" +
                std::to_string(i % 37) + "/song_" + std::to_string(i) +
                (i % 3 == 0   ? ".crd"
                 : i % 3 == 1 ? ".txt"
                              : ".html") +
                "\" title=\"chords\">Song number " + std::to_string(i) + " - Artist " +
                std::to_string(i % 37) + "</a></td><td>3 KB</td></tr>\r\n";
    }
    return page + "</table></body></html>\r\n";
}

// Anchors whose tags run to one far ">" and whose texts run to one far "</A>".
std::string HostilePage()
{
    std::string page;
    while (page.size() < 4u * 1024 * 1024 - 8192)
        page += "<A HREF=x.txt ";
    return page + ">" + std::string(4096, 'T') + "</A>";
}

// Anchors that all share the tag end and the text of the next few kilobytes, each of them a
// chord file: every one within the link bounds, as many as the parser lists.
std::string CrowdedPage()
{
    std::string block;
    while (block.size() < 2000)
        block += "<A HREF=x.txt ";
    block += ">" + std::string(900, 'T') + "</A>";
    std::string page;
    while (page.size() + block.size() < 4u * 1024 * 1024)
        page += block;
    return page;
}

void BM_ParseResultPage(benchmark::State& state)
{
    const std::string page = ResultPage(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::ParseResultPage(page, "songs.example", "USA", false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseResultPage)->Arg(60)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ParseHostilePage(benchmark::State& state)
{
    const std::string page = HostilePage();
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::ParseResultPage(page, "songs.example", "USA", false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseHostilePage)->Unit(benchmark::kMillisecond);

void BM_ParseCrowdedPage(benchmark::State& state)
{
    const std::string page = CrowdedPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::ParseResultPage(page, "songs.example", "USA", false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseCrowdedPage)->Unit(benchmark::kMillisecond);

// "%252525...2541": every pass makes the "%" of the next.
void BM_PercentDecodeChain(benchmark::State& state)
{
    std::string text = "%";
    for (int i = 0; i < state.range(0); ++i)
        text += "25";
    text += "41";
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::PercentDecode(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PercentDecodeChain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_NormaliseLink(benchmark::State& state)
{
    const fw::LinkHosts hosts{"songsearch.example", "chords.archive.example", "print.chords.archive.example"};
    const std::string link =
        "http://r.example/go?u=http%3A%2F%2Fmirror.songs.example%2Fpub%2Flet%20it%20be.chopro";
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::NormaliseLink(link, "songs.example", hosts));
}
BENCHMARK(BM_NormaliseLink);

} // namespace

BENCHMARK_MAIN();
