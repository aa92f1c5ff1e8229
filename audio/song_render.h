#pragma once

#include "audio/midi_file.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// The longest accompaniment rendered, in seconds (a day).
inline constexpr double kMaxRenderSeconds = 24 * 60 * 60;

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

// A song played through the rhythm player on a virtual clock: the song view's hand-over after a
// scan (patterns, tempo, chord length, capo, tuning, first chord, rewind), then Play, and tick k at k x
// interval, from the first chord until every chord has played once or for the seconds given. The
// chord diagrams are computed at the diagram window's start (fourth variation, four frets). A
// song without chords plays nothing.
//
// Everything about the result is known before anything is played, so that a song too long to
// render is refused before any work; playing hands the messages on one by one, so that the
// memory it takes does not grow with the song's length.
class CSongRenderer
{
public:
    CSongRenderer(std::string_view songText, const RenderSettings& settings);
    ~CSongRenderer();
    CSongRenderer(const CSongRenderer&) = delete;
    CSongRenderer& operator=(const CSongRenderer&) = delete;

    int ChordCount() const;
    int Tempo() const;
    int BarLength() const;
    int IntervalMs() const;
    // The end of the last step played: every step is one interval long.
    std::int64_t EndMs() const;
    // Song values the panel would not take.
    const std::vector<std::string>& Warnings() const;

    // Plays the song once, handing every message the player sends to `sink` in time order, until
    // EndMs or until `sink` returns false. False when the sink stopped it.
    using Sink = std::function<bool(const TimedMidiMessage&)>;
    bool Play(const Sink& sink);

private:
    // The player and everything it plays from, wired together for one song.
    struct Rig;
    std::unique_ptr<Rig> m_rig;
};

struct RenderedSong
{
    std::vector<TimedMidiMessage> noteOns; // every message the player sent, at its tick's time
    std::int64_t endMs = 0;                // end of the last step played
    int intervalMs = 0;
    int tempo = 0;
    int barLength = 0;
    int chordCount = 0;
    std::vector<std::string> warnings;
};

// The whole rendering in memory, for songs of a known, modest length.
RenderedSong RenderSong(std::string_view songText, const RenderSettings& settings);

} // namespace fw
