// Arbitrary bytes as a song on both of the engine's text paths: the portable classifier and the
// vector one must lead the scan, the rescan, the transposition (plain and keeping columns) and the
// lower-case replacement to the same results. (engine_fuzz holds the path this processor takes to
// the plain implementation.)
#include "engine/song_analysis.h"
#include "engine/text_path.h"
#include "engine/transposition.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct Results
{
    fw::SongAnalysis scan;
    fw::SongAnalysis rescan;
    std::string moved;
    std::string kept;
    std::string lower;
};

Results Run(fw::TextPath path, std::string_view text, int shift)
{
    fw::UseTextPath(path);
    Results results;
    results.scan = fw::ScanSong(text);
    results.rescan = fw::ScanSong("C G Am F D/F# Tempo: 96");
    fw::ScanSong(text, results.rescan);
    results.moved = fw::TransposeText(text, shift);
    results.kept = fw::TransposeKeepingColumns(text, shift);
    results.lower = fw::ReplaceLowerCaseChords(text);
    return results;
}

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "the text paths differ: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || !fw::VectorPathAvailable())
        return 0;
    const int shift = static_cast<std::int8_t>(data[0]);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const Results portable = Run(fw::TextPath::Portable, text, shift);
    const Results vector = Run(fw::TextPath::Vector, text, shift);
    Require(portable.scan == vector.scan, "scan");
    Require(portable.rescan == vector.rescan, "rescan");
    Require(portable.scan == portable.rescan, "rescan into a used analysis");
    Require(portable.moved == vector.moved, "transposition");
    Require(portable.kept == vector.kept, "transposition keeping columns");
    Require(portable.lower == vector.lower, "lower-case replacement");
    return 0;
}
