/*
 * Renders a song without waiting in real time, by running the rhythm player on a timer that ticks
 * when told to. The constructor scans the text, sets up the player and works out the number of
 * steps and the end time. Play then fires that many ticks on the caller's thread, and each message
 * passes through ForwardingOut, which stamps it with the virtual time, to the sink. RenderSong
 * wraps this and collects the messages in a vector.
 */
#include "song_render.h"

#include "audio/rhythm_player.h"
#include "audio/song_chords.h"
#include "diagram/chord_playback.h"
#include "diagram/chord_shape.h"
#include "engine/song_analysis.h"
#include "engine/tuning.h"

#include <algorithm>
#include <cmath>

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
    // There is no tick to wait for, since ticks run inside Fire on the caller's thread.
    void Stop() override { m_onTick = nullptr; }
    void Fire()
    {
        // The tick comes before the clock moves, so the first one is at 0: with an interval of 119
        // they fall at 0, 119 and 238.
        if (m_onTick)
            m_onTick();
        nowMs += m_interval;
    }
    std::int64_t nowMs = 0;

private:
    int m_interval = 0;
    std::function<void()> m_onTick;
};

// Hands each message on with the virtual clock's time.
class ForwardingOut : public IMidiOut
{
public:
    explicit ForwardingOut(const VirtualTimer& clock) : m_clock(clock) {}
    void ShortMsg(std::uint32_t message) override
    {
        // Once the sink has returned false it is not called again, not even for the remaining
        // strings of the same strum.
        if (m_sink && m_accepting)
            m_accepting = (*m_sink)({m_clock.nowMs, message});
    }
    void SetSink(const CSongRenderer::Sink* sink)
    {
        // Just the pointer is kept, so the sink must live until it is replaced. With none set,
        // messages are dropped.
        m_sink = sink;
        m_accepting = true;
    }
    bool Accepting() const { return m_accepting; }

private:
    const VirtualTimer& m_clock;
    const CSongRenderer::Sink* m_sink = nullptr;
    bool m_accepting = true;
};

} // namespace

// The order of the members matters. They are built from top to bottom, and the player and the
// chords take references to those above them. They are destroyed in reverse, so the timer still
// exists when the player's destructor stops it.
struct CSongRenderer::Rig
{
    explicit Rig(std::string_view text)
        : song(ScanSong(text)), out(timer), player(shape, playback, timer, out),
          chords(song, shape, playback, player.Lock(), [](int, bool) {})
    {}

    SongAnalysis song;
    CChordShape shape;
    ChordPlayback playback;
    VirtualTimer timer;
    ForwardingOut out;
    CRhythmPlayer player;
    CSongChords chords;
    std::vector<std::string> warnings;
    std::int64_t steps = 0;
    std::int64_t endMs = 0;
    bool played = false;
};

CSongRenderer::CSongRenderer(std::string_view songText, const RenderSettings& settings)
    : m_rig(std::make_unique<Rig>(songText))
{
    Rig& p = *m_rig;
    p.shape.SetVariationIndex(kDiagramStartVariation);
    p.shape.SetStretchIndex(kDiagramStartStretch);
    CRhythmPlayer& player = p.player;
    // This already resets the player and selects the first chord, but before the pattern maps,
    // tempo, capo and tuning are set; hence the second selection and the Rewind below.
    player.SetView(&p.chords, false);
    player.SetPatternMaps(&p.song.strumPatterns, &p.song.pickPatterns);
    if (settings.tempo) {
        player.SetTempo(*settings.tempo);
    } else if (!player.SetTempo(p.song.tempo)) {
        p.warnings.push_back("the song's tempo " + std::to_string(p.song.tempo) +
                             " is outside 25 to 250; playing at " + std::to_string(player.Tempo()));
    }
    if (settings.barLength) {
        player.SetBarLength(*settings.barLength);
    } else if (!player.SetBarLength(p.song.chordLength)) {
        p.warnings.push_back("the song's chord length " + std::to_string(p.song.chordLength) +
                             " is outside 1 to 32; playing bars of " + std::to_string(player.BarLength()));
    }
    p.shape.SetBaseFretText(p.song.capo);
    p.shape.SetTuning(TuningOfSong(p.song.tuning, StandardTuning()));
    if (!p.song.tuning.empty() && !ParseTuning(p.song.tuning))
        p.warnings.push_back("the song's tuning '" + p.song.tuning +
                             "' names no tuning; playing in standard tuning");
    p.chords.SelectFirstChord(false);
    // Applies the first chord's patterns from the maps now set, and fills the step counter with
    // the final bar length.
    player.Rewind(false);
    player.SetPicking(settings.picking);
    player.SetPlayBass(settings.playBass);
    // Stores the number without sending a program change, so the sink gets none.
    player.SetInstrument(settings.instrument);
    // Steps and end time stay 0, which makes Play return at once.
    if (p.song.chords.empty())
        return;

    // The player's tempo lies within 25 to 250, so this is 60 to 600 ms and can be divided by.
    const int interval = StepInterval(player.Tempo());
    if (settings.seconds) {
        const double endMs = std::max(0.0, *settings.seconds * 1000.0);
        // Rounded up so that a step begun before the end is played: 1 second at 119 ms gives 9
        // steps, the last at 952 ms. A negative length counts as 0.
        p.steps = static_cast<std::int64_t>(std::ceil(endMs / interval));
        p.endMs = static_cast<std::int64_t>(std::llround(endMs));
    } else {
        // Each chord sounds for bar length x duration steps, and the player moves on after the
        // last step of each; every chord once ends where the last one would give way to the first.
        std::int64_t units = 0;
        // A duration below 1 counts as 1: durations 1, 2 and 0 make 4 units, which at bar length
        // 16 are 64 steps, or 7616 ms at 119 ms each.
        for (const ChordRecord& chord : p.song.chords)
            units += std::max(chord.duration, 1);
        p.steps = units * player.BarLength();
        p.endMs = p.steps * interval;
    }
}

// Defined here because destroying the unique_ptr needs the complete Rig.
CSongRenderer::~CSongRenderer()
{
    m_rig->player.Close();
}

int CSongRenderer::ChordCount() const
{
    return static_cast<int>(m_rig->song.chords.size());
}

int CSongRenderer::Tempo() const
{
    return m_rig->player.Tempo();
}

int CSongRenderer::BarLength() const
{
    return m_rig->player.BarLength();
}

int CSongRenderer::IntervalMs() const
{
    // Computed from the tempo because the player's own Interval() is 0 until Play.
    return StepInterval(m_rig->player.Tempo());
}

std::int64_t CSongRenderer::EndMs() const
{
    return m_rig->endMs;
}

const std::vector<std::string>& CSongRenderer::Warnings() const
{
    return m_rig->warnings;
}

bool CSongRenderer::Play(const Sink& sink)
{
    Rig& p = *m_rig;
    // A second call sends nothing and still returns true.
    if (p.played || p.steps == 0)
        return true;
    p.played = true;
    p.out.SetSink(&sink);
    p.player.Play();
    for (std::int64_t step = 0; step < p.steps && p.out.Accepting(); ++step)
        p.timer.Fire();
    p.player.Close();
    // Read before SetSink, which sets the flag back to true.
    const bool whole = p.out.Accepting();
    p.out.SetSink(nullptr);
    return whole;
}

RenderedSong RenderSong(std::string_view songText, const RenderSettings& settings)
{
    CSongRenderer renderer(songText, settings);
    RenderedSong rendered;
    rendered.chordCount = renderer.ChordCount();
    rendered.tempo = renderer.Tempo();
    rendered.barLength = renderer.BarLength();
    rendered.warnings = renderer.Warnings();
    // The interval and end time stay 0 for a song without chords, while the warnings are kept.
    if (rendered.chordCount == 0)
        return rendered;
    rendered.intervalMs = renderer.IntervalMs();
    rendered.endMs = renderer.EndMs();
    // This sink accepts each message, so the result of Play needs no check.
    renderer.Play([&](const TimedMidiMessage& m) {
        rendered.noteOns.push_back(m);
        return true;
    });
    return rendered;
}

} // namespace fw
