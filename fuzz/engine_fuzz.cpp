// Arbitrary bytes as a song: the scan, the transposition (plain and keeping columns) and the
// lower-case replacement must not fail, and must give exactly what the plain implementation of the
// same rules gives.
#include "engine/reference_engine.h" // tests/engine
#include "engine/song_analysis.h"
#include "engine/transposition.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "engine differs from the plain implementation: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Reading the byte as signed gives shifts from -128 to 127, so 0xFF means -1. TransposeText
    // gets the raw value, while the plain implementation gets it through NormalizeShift, which
    // puts the engine's own folding of large and negative shifts under test too.
    const int shift = static_cast<std::int8_t>(data[0]);
    // With size 1 the text is empty, and every check below still runs on it.
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const fw::SongAnalysis song = fw::ScanSong(text);
    Require(song == fw::reference::Scan(text), "scan");
    // The analysis is filled from another song first, so a chord or field that ScanSong fails to
    // clear shows up as a difference from the fresh scan.
    fw::SongAnalysis rescanned = fw::ScanSong("C G Am F");
    fw::ScanSong(text, rescanned);
    Require(rescanned == song, "rescan into a used analysis");
    for (const fw::ChordRecord& chord : song.chords)
        Require(chord.start < chord.end && chord.end <= text.size() && chord.duration >= 1, "chord range");

    const std::string moved = fw::TransposeText(text, shift);
    Require(moved ==
                fw::reference::Transpose(text, fw::NormalizeShift(shift), fw::LookupTable::Normal().Cells()),
            "transposition");
    Require(fw::ScanSong(moved).chords.size() == song.chords.size(), "chord count after transposition");
    Require(fw::ReplaceLowerCaseChords(text) ==
                fw::reference::Transpose(text, 0, fw::LookupTable::LowerCase().Cells()),
            "lower-case replacement");
    // The last argument to the plain Transpose is true just for AsWritten, so each pass compares
    // the same line-end rule on both sides.
    for (const fw::LineEnds lineEnds : {fw::LineEnds::CrLf, fw::LineEnds::AsWritten}) {
        const std::string kept = fw::TransposeKeepingColumns(text, shift, lineEnds);
        Require(kept == fw::reference::Transpose(text, fw::NormalizeShift(shift),
                                                 fw::LookupTable::Normal().Cells(), true,
                                                 lineEnds == fw::LineEnds::AsWritten),
                "transposition keeping columns");
    }
    return 0;
}
