// Arbitrary bytes as a song, converted between chords over lyrics and ChordPro: neither
// conversion may fail, and a song converted to ChordPro and back reads as it read as ChordPro in
// the first place, but for the blanks that end its lines.
#include "engine/chordpro_convert.h"
#include "engine/chordpro_round_trip.h" // tests/engine

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string chordPro = fw::ToChordPro(text);
    const std::string difference =
        fw::test::RoundTripDifference(fw::ToChordsOverLyrics(text), fw::ToChordsOverLyrics(chordPro));
    if (!difference.empty()) {
        std::fprintf(stderr, "the song does not read back: %s\n", difference.c_str());
        std::abort();
    }
    // The chords-over-lyrics reading of a song goes to ChordPro and back unchanged.
    const std::string lines = fw::ToChordsOverLyrics(text);
    const std::string again = fw::ToChordsOverLyrics(fw::ToChordPro(lines));
    const std::string second = fw::test::RoundTripDifference(fw::ToChordsOverLyrics(lines), again);
    if (!second.empty()) {
        std::fprintf(stderr, "a song of chords over lyrics does not read back: %s\n", second.c_str());
        std::abort();
    }
    return 0;
}
