#pragma once

#include "audio/midi_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// How to play a song off-line. Unset values come from the song (tempo, chord length) or are the
// audio control panel's initial ones.
struct RenderSettings
{
    std::optional<int> tempo;     // 25 to 250
    std::optional<int> barLength; // 1 to 32
    bool picking = false;
    bool playBass = true;
    int instrument = 25;
    std::optional<double> seconds; // play this long instead of every chord once
};

struct RenderedSong
{
    std::vector<TimedMidiMessage> noteOns; // every message the player sent, at its tick's time
    std::int64_t endMs = 0;                // end of the last step played
    int intervalMs = 0;
    int tempo = 0;
    int barLength = 0;
    int chordCount = 0;
    std::vector<std::string> warnings; // song values the panel would not take
};

// Plays a song through the rhythm player on a virtual clock: the song view's hand-over after a
// scan (patterns, tempo, chord length, capo, first chord, rewind), then Play, and tick k at k x
// interval, from the first chord until every chord has played once or for the seconds given. The
// chord diagrams are computed at the diagram window's start (fourth variation, four frets). A
// song without chords plays nothing.
RenderedSong RenderSong(std::string_view songText, const RenderSettings& settings);

} // namespace fw
