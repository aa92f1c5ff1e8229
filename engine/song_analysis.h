#pragma once

#include "chord_record.h"
#include "directives.h"
#include "text_span.h"
#include "vocabulary.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The chord sheet engine's view of one song: every chord in it, the distinct chord names, the
// key counts and the song's own playback settings, found by one scan of the whole text.
namespace fw {

struct SongAnalysis
{
    ChordList chords;                         // in text order
    std::vector<std::string> chordsUsed;      // distinct names (without regard to case), first found first
    std::array<int, kCellCount> cellCounts{}; // how often each lookup-table cell was matched
    int tempo = kDefaultTempo;
    int chordLength = kDefaultChordLength;
    std::string capo{kDefaultCapo};
    PatternTable strumPatterns;
    PatternTable pickPatterns;
    std::vector<PatternUse> strumUses; // in text order
    std::vector<PatternUse> pickUses;  // in text order

    // The value of the song's Tuning line as written (tuning.h reads it); empty without one.
    std::string tuning;
    // Where the value of the Capo line that counts stands; none when the song has no Capo line.
    std::optional<TextSpan> capoValue;

    int chordCursor = -1; // index into chords, moved by the song view; -1 is none

    // The title the song gives itself (ReadSongTitle); empty when it has none.
    std::string title;

    bool operator==(const SongAnalysis&) const = default;
};

// Scans a song text (8-bit characters; any bytes) and returns its analysis. Every word of the text
// is examined, chord lines and lyrics alike; offsets are byte offsets into `text`. Pure: it reads
// nothing but its argument and keeps no state.
SongAnalysis ScanSong(std::string_view text);

// The same scan into an existing analysis, which it resets first: the result equals
// ScanSong(text), and the storage of the previous analysis is reused, which is what a view that
// rescans its song on every keystroke wants.
void ScanSong(std::string_view text, SongAnalysis& analysis);

// Receives the chords of a scan, some thousands at a time, in text order. The records are valid
// only during the call.
using ChordBatches = std::function<void(std::span<const ChordRecord>)>;

// The same scan for a text too large to hold all its chords at once (a songbook for the command
// line): the chords go to `chords` as they are found, and `analysis` holds everything else of
// ScanSong(text), with an empty chord list.
void ScanSong(std::string_view text, SongAnalysis& analysis, const ChordBatches& chords);

} // namespace fw
