// fretwise-tool songbook as a whole process, on one processor core: a book of 200 songs taken from
// the real chord sheets (each sheet as often as needed), with its contents, bookmarks and the
// diagram of every chord. Reports the time per book, the peak memory of the process and the size
// of the PDF; also with the capo advice, a tuning and left-handed diagrams.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSongs = 200;

std::filesystem::path Scratch()
{
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fretwise-songbook-bench-" + std::to_string(::getpid()));
    return folder;
}

// 200 songs in a folder of their own, named in the order they are taken.
const std::filesystem::path& SongFolder()
{
    static const std::filesystem::path folder = [] {
        std::vector<std::filesystem::path> sheets;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(FW_CORPUS_DIR)) {
            const std::string ending = entry.path().extension().string();
            if (entry.is_regular_file() && (ending == ".crd" || ending == ".cho" || ending == ".chopro" ||
                                            ending == ".txt" || ending == ".pro"))
                sheets.push_back(entry.path());
        }
        if (sheets.empty())
            std::abort();
        std::sort(sheets.begin(), sheets.end());
        const std::filesystem::path songs = Scratch() / "songs";
        std::filesystem::create_directories(songs);
        for (int i = 0; i < kSongs; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "song%03d.crd", i);
            std::filesystem::copy_file(sheets[static_cast<std::size_t>(i) % sheets.size()], songs / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return songs;
    }();
    return folder;
}

// Runs the tool on processor 0 alone; returns the child's peak memory in bytes.
long RunOnOneCore(const std::vector<std::string>& arguments)
{
    const pid_t child = ::fork();
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(0, &one);
        ::sched_setaffinity(0, sizeof one, &one);
        std::vector<char*> argv{const_cast<char*>(FW_TOOL_PATH)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(FW_TOOL_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        std::abort();
    return usage.ru_maxrss * 1024;
}

void RunBook(benchmark::State& state, const std::vector<std::string>& options)
{
    const std::string book = (Scratch() / "book.pdf").string();
    std::vector<std::string> arguments{"songbook", SongFolder().string(), "-o", book};
    arguments.insert(arguments.end(), options.begin(), options.end());
    long peak = 0;
    for (auto _ : state)
        peak = std::max(peak, RunOnOneCore(arguments));
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["pdf_MB"] = static_cast<double>(std::filesystem::file_size(book)) / (1 << 20);
    state.counters["songs"] = kSongs;
}

void BM_Songbook200(benchmark::State& state)
{
    RunBook(state, {});
}

// Each song judged at ten capos and set to the best, in a tuning of its own, the diagrams mirrored.
void BM_Songbook200CapoAdvice(benchmark::State& state)
{
    RunBook(state, {"--capo-advice", "--tuning", "DropD", "--left-handed"});
}

} // namespace

BENCHMARK(BM_Songbook200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Songbook200CapoAdvice)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Scratch());
    return 0;
}
