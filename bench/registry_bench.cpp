// The settings store with many values: listing a key (what `fretwise-tool settings list` does),
// reading one value and writing one, for files of 1,000 and 8,000 values, writing a
// configuration's 4,096 values in one change, and reading a value from a damaged settings file of
// 100 MB (which the program's start-up does many times).
#include "platform/registry_file.h"
#include "platform/registry_functions.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr const char* kKey = "SOFTWARE\\Quillon\\Fretwise";

// A settings file of its own for each benchmark, with `count` values under the product key.
class SettingsFile
{
public:
    // The folder is named after the process, so concurrent runs keep apart, but two objects alive
    // in one process would share it and the first destroyed would delete the other's file. The
    // stream closes when the constructor ends, so the text is written out before a benchmark reads
    // it.
    explicit SettingsFile(int count)
        : m_folder(std::filesystem::temp_directory_path() /
                   ("fretwise-registry-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_folder);
        ::setenv("FRETWISE_REGISTRY", File().c_str(), 1);
        std::ofstream out(File(), std::ios::binary | std::ios::trunc);
        out << "[" << kKey << "]\n";
        // A count of 2 writes Value0 and Value1; 0 leaves just the key's header line.
        for (int i = 0; i < count; ++i)
            out << "\"Value" << i << "\"=\"text of value " << i << "\"\n";
    }
    ~SettingsFile() { std::filesystem::remove_all(m_folder); }
    std::filesystem::path File() const { return m_folder / "registry.ini"; }

private:
    std::filesystem::path m_folder;
};

void BM_ListAKey(benchmark::State& state)
{
    SettingsFile settings(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fw::platform::RegistryKey key;
        std::vector<std::pair<std::string, std::string>> values;
        // The calls return 0 on success, and the listing is tried only if the key opened. Opening
        // and closing are part of the time measured.
        if (fw::platform::RegOpenKey(kKey, key) != 0 || fw::platform::RegEnumValues(key, values) != 0)
            state.SkipWithError("cannot list the key");
        fw::platform::RegCloseKey(key);
        benchmark::DoNotOptimize(values);
    }
    // Counts values, not passes: 10 passes over 1000 values are 10,000 items, so the rates of both
    // sizes compare.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListAKey)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_ReadOneValue(benchmark::State& state)
{
    SettingsFile settings(static_cast<int>(state.range(0)));
    // Picks the middle value, Value500 of 1000 or Value4000 of 8000, so neither end of the file is
    // favoured.
    const std::string name = "Value" + std::to_string(state.range(0) / 2);
    for (auto _ : state) {
        std::string value;
        if (fw::platform::RegGetValue(kKey, name, value, 259) != 0)
            state.SkipWithError("cannot read the value");
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ReadOneValue)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

void BM_WriteOneValue(benchmark::State& state)
{
    SettingsFile settings(static_cast<int>(state.range(0)));
    fw::platform::RegistryKey key;
    fw::platform::RegCreateKey(kKey, key);
    int k = 0;
    for (auto _ : state) {
        // Value0 is already in the file, so its text is replaced, and the counter makes the text
        // differ on each pass.
        if (fw::platform::RegSetValue(key, "Value0", std::to_string(k++)) != 0)
            state.SkipWithError("cannot write the value");
    }
}
BENCHMARK(BM_WriteOneValue)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// A configuration's 4,096 new values (what the start writes at most), in one change of the file.
void BM_WriteAConfigurationInOneChange(benchmark::State& state)
{
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 0; i < 4096; ++i)
        values.emplace_back("Entry" + std::to_string(i), "value of entry " + std::to_string(i));
    for (auto _ : state) {
        state.PauseTiming();
        SettingsFile settings(static_cast<int>(state.range(0)));
        fw::platform::RegistryKey key;
        fw::platform::RegCreateKey(kKey, key);
        state.ResumeTiming();
        if (fw::platform::RegSetValues(key, values) != 0)
            state.SkipWithError("cannot write the values");
    }
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_WriteAConfigurationInOneChange)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ReadFromAHugeDamagedFile(benchmark::State& state)
{
    SettingsFile settings(0);
    // Grows the file, which holds one header line, to 104,857,600 bytes; the added part reads as
    // zero bytes. The loop does not check the result, since only the time to an answer is
    // measured.
    std::filesystem::resize_file(settings.File(), 100 << 20);
    for (auto _ : state) {
        std::string value;
        benchmark::DoNotOptimize(fw::platform::RegGetValue(kKey, "FRWPort", value, 259));
    }
}
BENCHMARK(BM_ReadFromAHugeDamagedFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
