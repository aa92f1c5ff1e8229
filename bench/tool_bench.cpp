// fretwise-tool as a whole process on a generated songbook of 16 MB: `scan` (the analysis as
// JSON) and `transpose 2`, standard output to /dev/null. Reports the time per run, the bytes of
// song per second and the peak memory of the process.
#include "songbook.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t kBookSize = 16 << 20;

// The songbook is made by a child process, so that this one stays small: a child's peak memory
// as the system reports it counts the memory of its parent before the new program starts.
const std::string& BookFile()
{
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() /
                          ("fretwise-tool-bench-" + std::to_string(::getpid()) + ".crd");
        const pid_t maker = ::fork();
        if (maker == 0) {
            std::ofstream(file, std::ios::binary) << fw::bench::Songbook(kBookSize);
            ::_exit(0);
        }
        int status = 0;
        if (maker < 0 || ::waitpid(maker, &status, 0) != maker || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            std::abort();
        return file.string();
    }();
    return path;
}

// Runs the tool with `arguments`, output to /dev/null; returns the child's peak memory in bytes.
long RunTool(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(FW_TOOL_PATH)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    if (posix_spawn(&child, FW_TOOL_PATH, &actions, nullptr, argv.data(), environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    return usage.ru_maxrss * 1024;
}

void Run(benchmark::State& state, const std::vector<std::string>& arguments)
{
    long peak = 0;
    for (auto _ : state)
        peak = std::max(peak, RunTool(arguments));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBookSize));
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
}

void BM_ToolScan(benchmark::State& state)
{
    Run(state, {"scan", BookFile()});
}

void BM_ToolTranspose(benchmark::State& state)
{
    Run(state, {"transpose", "2", BookFile()});
}

void BM_ToolStartUp(benchmark::State& state)
{
    static const std::string tiny = [] {
        const auto file = std::filesystem::temp_directory_path() /
                          ("fretwise-tool-bench-small-" + std::to_string(::getpid()) + ".crd");
        std::ofstream(file, std::ios::binary) << "G D Em C\r\nA man said\r\n";
        return file.string();
    }();
    long peak = 0;
    for (auto _ : state)
        peak = std::max(peak, RunTool({"transpose", "2", tiny}));
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
}

} // namespace

BENCHMARK(BM_ToolScan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToolTranspose)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToolStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(BookFile());
    return 0;
}
