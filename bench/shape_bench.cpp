// Chord shape search speed: every chord type at every variation and stretch.
#include "diagram/chord_shape.h"

#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace {

// Each entry is passed to Compute as the chord type. The size is fixed at 46, so a shorter list
// would still compile and end in null pointers, and BM_ComputeWorstCase dereferences the type it
// picks.
constexpr std::array<const char*, 46> kTypes{
    "maj",  "",     "min",  "m",    "7th",  "7",    "m7", "min7", "maj7",  "6th",  "6",  "m6th",
    "min6", "aug",  "aug5", "dim",  "dim5", "sus4", "s4", "4",    "7sus4", "7s4",  "47", "74",
    "9th",  "maj9", "9",    "m9th", "min9", "add9", "2",  "s2",   "sus2",  "add2", "s9", "sus9",
    "11th", "11",   "13th", "13",   "6/9",  "69",   "b5", "7#9",  "m7b5",  "M7"};

// One Compute per iteration, cycling through every type, root, variation and stretch.
void BM_Compute(benchmark::State& state)
{
    fw::CChordShape shape;
    std::size_t type = 0;
    int root = 0;
    int variation = 0;
    int stretch = 0;
    for (auto _ : state) {
        shape.SetVariationIndex(variation);
        shape.SetStretchIndex(stretch);
        // DoNotOptimize keeps the compiler from dropping a result that nothing else reads.
        benchmark::DoNotOptimize(shape.Compute("R", "", kTypes[type], root));
        benchmark::DoNotOptimize(shape.StringNotes());
        // Stretch turns fastest, then variation, so type and root move on together after 4 x 12 =
        // 48 iterations. The root steps by 5, which shares no factor with 12, and so reaches all
        // twelve roots: 0, 5, 10, 3, 8, 1 and on.
        if (++stretch == 4) {
            stretch = 0;
            if (++variation == 12) {
                variation = 0;
                type = (type + 1) % kTypes.size();
                root = (root + 5) % 12;
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Compute);

// The slowest combination of all: the one whose search advances through the most variations.
void BM_ComputeWorstCase(benchmark::State& state)
{
    double worst = 0;
    const char* worstType = kTypes[0];
    int worstVariation = 0;
    int worstStretch = 0;
    int worstRoot = 0;
    fw::CChordShape probe;
    // This search stands before the state loop and so stays out of the reported time. It covers 46
    // x 12 x 12 x 4 = 26,496 combinations, and runs again whenever the library calls the function
    // with another iteration count.
    for (const char* type : kTypes)
        for (int root = 0; root < 12; ++root)
            for (int v = 0; v < 12; ++v)
                for (int s = 0; s < 4; ++s) {
                    probe.SetVariationIndex(v);
                    probe.SetStretchIndex(s);
                    auto start = std::chrono::steady_clock::now();
                    // Twenty calls are timed as one sample, because a single call may be too short
                    // for the clock to resolve.
                    for (int k = 0; k < 20; ++k)
                        benchmark::DoNotOptimize(probe.Compute("R", "", type, root));
                    double took =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    // The choice rests on measured time, so it can differ between runs; the label
                    // below tells which combination was used.
                    if (took > worst) {
                        worst = took;
                        worstType = type;
                        worstVariation = v;
                        worstStretch = s;
                        worstRoot = root;
                    }
                }
    fw::CChordShape shape;
    shape.SetVariationIndex(worstVariation);
    shape.SetStretchIndex(worstStretch);
    for (auto _ : state)
        benchmark::DoNotOptimize(shape.Compute("R", "", worstType, worstRoot));
    // The indices become the numbers a user sees: variation index 0 is shown as 1, and stretch
    // index 0 as 3 frets.
    state.SetLabel(std::string(*worstType ? worstType : "(empty)") + " root " + std::to_string(worstRoot) +
                   " variation " + std::to_string(worstVariation + 1) + " stretch " +
                   std::to_string(worstStretch + 3));
}
BENCHMARK(BM_ComputeWorstCase);

} // namespace

BENCHMARK_MAIN();
