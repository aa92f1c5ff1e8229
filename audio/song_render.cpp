#include "song_render.h"

#include "audio/rhythm_player.h"
#include "audio/song_chords.h"
#include "diagram/chord_playback.h"
#include "diagram/chord_shape.h"
#include "engine/song_analysis.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace fw {
namespace {

constexpr int kDiagramStartVariation = 3;
constexpr int kDiagramStartStretch = 1;

class VirtualTimer : public IPlayerTimer
{
public:
    StartResult Start(int intervalMs, std::function<void()> onTick) override
    {
        m_interval = intervalMs;
        m_onTick = std::move(onTick);
        return StartResult::Running;
    }
    void Stop() override { m_onTick = nullptr; }
    void Fire()
    {
        if (m_onTick)
            m_onTick();
        nowMs += m_interval;
    }
    std::int64_t nowMs = 0;

private:
    int m_interval = 0;
    std::function<void()> m_onTick;
};

class RecordingOut : public IMidiOut
{
public:
    RecordingOut(const VirtualTimer& clock, std::vector<TimedMidiMessage>& sent)
        : m_clock(clock), m_sent(sent)
    {}
    void ShortMsg(std::uint32_t message) override { m_sent.push_back({m_clock.nowMs, message}); }

private:
    const VirtualTimer& m_clock;
    std::vector<TimedMidiMessage>& m_sent;
};

} // namespace

RenderedSong RenderSong(std::string_view songText, const RenderSettings& settings)
{
    RenderedSong rendered;
    SongAnalysis song = ScanSong(songText);
    rendered.chordCount = static_cast<int>(song.chords.size());

    CChordShape shape;
    shape.SetVariationIndex(kDiagramStartVariation);
    shape.SetStretchIndex(kDiagramStartStretch);
    VirtualTimer timer;
    RecordingOut out(timer, rendered.noteOns);
    ChordPlayback playback;
    CRhythmPlayer player(shape, playback, timer, out);
    int changes = 0;
    bool playing = false;
    CSongChords chords(song, shape, playback, player.Lock(), [&](int, bool) {
        if (playing)
            ++changes;
    });

    player.SetView(&chords, false);
    player.SetPatternMaps(&song.strumPatterns, &song.pickPatterns);
    if (settings.tempo) {
        player.SetTempo(*settings.tempo);
    } else if (!player.SetTempo(song.tempo)) {
        rendered.warnings.push_back("the song's tempo " + std::to_string(song.tempo) +
                                    " is outside 25 to 250; playing at " + std::to_string(player.Tempo()));
    }
    if (settings.barLength) {
        player.SetBarLength(*settings.barLength);
    } else if (!player.SetBarLength(song.chordLength)) {
        rendered.warnings.push_back("the song's chord length " + std::to_string(song.chordLength) +
                                    " is outside 1 to 32; playing bars of " +
                                    std::to_string(player.BarLength()));
    }
    shape.SetBaseFretText(song.capo);
    chords.SelectFirstChord(false);
    player.Rewind(false);
    player.SetPicking(settings.picking);
    player.SetPlayBass(settings.playBass);
    player.SetInstrument(settings.instrument);
    rendered.tempo = player.Tempo();
    rendered.barLength = player.BarLength();
    if (song.chords.empty())
        return rendered;

    player.Play();
    playing = true;
    rendered.intervalMs = player.Interval();
    if (settings.seconds) {
        const double endMs = std::max(0.0, *settings.seconds * 1000.0);
        while (static_cast<double>(timer.nowMs) < endMs)
            timer.Fire();
        rendered.endMs = static_cast<std::int64_t>(std::llround(endMs));
    } else {
        while (changes < rendered.chordCount)
            timer.Fire();
        rendered.endMs = timer.nowMs;
    }
    player.Close();
    return rendered;
}

} // namespace fw
