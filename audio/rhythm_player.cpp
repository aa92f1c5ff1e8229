/*
 * Plays the current chord step by step: Play starts the timer, whose callback runs Tick, and Tick
 * sends the notes of one step, counts down the chord's steps and asks the song for the next chord.
 * The GUI thread and the timer thread share the player's state, so it changes under the re-entrant
 * m_lock. The timer itself is started and stopped with that lock free, since a running tick needs
 * it to finish. Pausing, rewinding and attaching a song advance m_generation, which marks earlier
 * hand-overs as stale.
 */
#include "rhythm_player.h"

#include "diagram/chord_playback.h"
#include "diagram/chord_shape.h"

namespace fw {
namespace {

// Added to a string's note value to give the note number sent: 4 becomes 52. The bass base lies an
// octave lower, so there 4 becomes 40.
constexpr int kStringNoteBase = 48;
constexpr int kBassNoteBase = 36;

} // namespace

int StepVelocity(char patternCharacter)
{
    // Digit 0 gives 127, 3 gives 85 and 9 gives 1. The result stays above 0, because MIDI reads a
    // note-on with velocity 0 as a note-off.
    if (patternCharacter >= '0' && patternCharacter <= '9')
        return 127 - 14 * (patternCharacter - '0');
    return 127;
}

// The chord, playback context, timer and output are kept as references and must outlive the
// player.
CRhythmPlayer::CRhythmPlayer(const CChordShape& currentChord, const ChordPlayback& playback,
                             IPlayerTimer& timer, IMidiOut& midi, PlayerView view)
    : m_chord(currentChord), m_playback(playback), m_timer(timer), m_midi(midi), m_view(std::move(view))
{}

CRhythmPlayer::~CRhythmPlayer()
{
    // The timer's callback captures this, so the timer has to be stopped before the members go.
    Close();
}

void CRhythmPlayer::SetPlayerView(PlayerView view)
{
    std::lock_guard lock(m_lock);
    m_view = std::move(view);
}

void CRhythmPlayer::AdvanceGeneration()
{
    m_generation.fetch_add(1, std::memory_order_acq_rel);
}

void CRhythmPlayer::ShowPlayedStep() const
{
    if (m_view.stepPlayed)
        m_view.stepPlayed(m_playedStep);
}

void CRhythmPlayer::ShowPatterns() const
{
    if (m_view.patternsApplied)
        m_view.patternsApplied(m_patterns.StrumCombo().selection, m_patterns.PickCombo().selection,
                               m_patterns.Steps());
}

void CRhythmPlayer::Play()
{
    bool idle;
    {
        std::lock_guard lock(m_lock);
        // True for a player that is paused as well as for one not yet started.
        idle = !m_closed && !(m_started && !m_paused);
    }
    // Outside the lock: the output may show a message.
    if (idle && m_view.prepareOutput)
        m_view.prepareOutput();
    {
        std::lock_guard lock(m_lock);
        // Checked again because the lock was free during prepareOutput and the state may have
        // changed meanwhile.
        if (m_closed || (m_started && !m_paused))
            return;
        m_started = true;
        m_paused = false;
    }
    if (m_view.buttons)
        m_view.buttons(false, true);
    // A refused field value keeps the last valid one.
    if (m_view.takeFields)
        m_view.takeFields();
    // Worked out after takeFields, which may set a new tempo: 126 gives 60000 / 126 = 476, then
    // 476 / 4 = 119 ms. A tempo set during playing takes effect at the next Play.
    int interval;
    {
        std::lock_guard lock(m_lock);
        m_interval = StepInterval(m_tempo);
        interval = m_interval;
    }
    if (m_timer.Start(interval, [this] { Tick(); }) == IPlayerTimer::StartResult::Refused && m_view.message)
        m_view.message(kTimerRefusedMessage);
}

void CRhythmPlayer::Stop()
{
    if (Paused()) {
        Play();
        return;
    }
    // Waits for a tick in progress, so the lock must be free here.
    m_timer.Stop();
    if (m_view.buttons)
        m_view.buttons(true, false);
    std::lock_guard lock(m_lock);
    const bool wasPlaying = m_started;
    // Stopping a player that was not started leaves m_paused false, so a second Stop does not
    // begin to play.
    if (m_started)
        m_paused = true;
    // Advanced before the state is shown below, so that what is shown belongs to the new
    // generation.
    AdvanceGeneration();
    if (wasPlaying) {
        // The last ticks' marks, patterns and highlight may still be on their way and are dropped
        // now: the player's state is shown from here instead.
        ShowPlayedStep();
        ShowPatterns();
        if (m_song != nullptr)
            m_song->ShowCurrentChord();
    }
}

void CRhythmPlayer::Reset(bool select)
{
    // Stop would resume a paused player, so a paused one skips it.
    if (!Paused())
        Stop();
    {
        std::lock_guard lock(m_lock);
        m_started = false;
        m_paused = false;
        // The box that showed the last played step is enabled again.
        m_playedStep = 0;
        ShowPlayedStep();
    }
    Rewind(select);
    {
        std::lock_guard lock(m_lock);
        // Rewind leaves the step alone, so the grid goes back to its start here.
        m_step = 1;
        m_stepCounter = m_barLength * m_playback.duration;
    }
    if (m_view.showFields)
        m_view.showFields();
}

void CRhythmPlayer::Rewind(bool select)
{
    std::lock_guard lock(m_lock);
    AdvanceGeneration();
    // Selecting comes first because it may change the playback context, from which the counter and
    // patterns are then read: bar length 16 and duration 2 give 32 steps.
    if (m_song != nullptr)
        m_song->SelectFirstChord(select);
    m_stepCounter = m_barLength * m_playback.duration;
    ApplyChordPatterns();
}

void CRhythmPlayer::NextChord()
{
    std::lock_guard lock(m_lock);
    // Without a song the current chord stays and its patterns are applied anew.
    if (m_song != nullptr)
        m_song->SelectNextChord(true);
    ApplyChordPatterns();
}

void CRhythmPlayer::PrevChord()
{
    // The chord chosen gets the steps left in the counter: with 5 left, the fifth tick from now
    // moves on if m_everyBar is set.
    std::lock_guard lock(m_lock);
    if (m_song != nullptr)
        m_song->SelectPreviousChord(true);
    ApplyChordPatterns();
}

void CRhythmPlayer::ApplyChordPatterns()
{
    std::lock_guard lock(m_lock);
    m_patterns.ApplyStrumPattern(m_playback.strumPatternName);
    m_patterns.ApplyPickPattern(m_playback.pickPatternName);
    // Shown once both patterns are applied, so that the view gets selections and step boxes that
    // belong together.
    ShowPatterns();
}

void CRhythmPlayer::Strum(int velocity)
{
    std::lock_guard lock(m_lock);
    const auto& notes = m_chord.StringNotes();
    for (int string = 0; string < CChordShape::kStringCount; ++string)
        if (m_chord.IsStringPlayed(string))
            m_midi.ShortMsg(NoteOnMessage(notes[string] + kStringNoteBase, velocity));
}

void CRhythmPlayer::SendProgramChange(int instrument)
{
    // The status byte goes lowest and the program number above it: 25 gives 0x19C0. The stored
    // m_instrument is neither read nor changed.
    m_midi.ShortMsg(0xC0u | (static_cast<std::uint32_t>(instrument) & 0x7Fu) << 8);
}

void CRhythmPlayer::SetView(IPlayerSong* song, bool select)
{
    {
        // The lock is released before Reset, which may wait for a running tick. A tick in between
        // already uses the new song.
        std::lock_guard lock(m_lock);
        m_song = song;
        AdvanceGeneration();
    }
    Reset(select);
}

void CRhythmPlayer::DetachView()
{
    // Each use of m_song is under this lock, so once this returns no tick is still using the song.
    std::lock_guard lock(m_lock);
    m_song = nullptr;
}

void CRhythmPlayer::Tick()
{
    std::lock_guard lock(m_lock);
    // A tick may have been waiting for the lock while Close set the flag.
    if (m_closed)
        return;
    const int s = m_step;
    // Read under the lock: the step boxes change on the GUI thread.
    const bool hit = m_patterns.Steps()[s - 1];

    m_playedStep = s;
    ShowPlayedStep();

    const std::string& strum = m_patterns.StrumPattern();
    // The pattern's character sets how hard the step sounds, the step box whether it is strummed.
    // Steps past the end of a short pattern count as X and get 127.
    const int velocity = StepVelocity(s <= static_cast<int>(strum.size()) ? strum[s - 1] : 'X');
    const auto& notes = m_chord.StringNotes();
    if (m_picking) {
        const PickRows& rows = m_patterns.Picks();
        for (int string = 0; string < CChordShape::kStringCount; ++string) {
            const std::string& row = rows[string];
            // A row shorter than the grid is silent past its end.
            if (m_chord.IsStringPlayed(string) && s <= static_cast<int>(row.size()) && row[s - 1] == 'X')
                m_midi.ShortMsg(NoteOnMessage(notes[string] + kStringNoteBase, velocity));
        }
    } else {
        // The bass follows its own switch, not the step box; a negative note means there is none
        // to play.
        if (m_playBass && m_chord.BassNote() >= 0)
            m_midi.ShortMsg(NoteOnMessage(m_chord.BassNote() + kBassNoteBase, velocity));
        if (hit)
            Strum(velocity);
    }

    // Wraps from 16 to 1 and runs on across chord changes: after a first chord of 6 steps the
    // second begins on step 7.
    m_step = s % kStepCount + 1;
    if (--m_stepCounter <= 0) {
        if (m_everyBar)
            NextChord();
        // Filled after NextChord so that the new chord's duration counts. With m_everyBar off the
        // same chord gets another full count.
        m_stepCounter = m_barLength * m_playback.duration;
    }
}

void CRhythmPlayer::Close()
{
    {
        std::lock_guard lock(m_lock);
        // Set before the timer is stopped, so that a tick still waiting for the lock does nothing.
        m_closed = true;
    }
    m_timer.Stop();
}

bool CRhythmPlayer::SetTempo(int tempo)
{
    if (tempo < kMinTempo || tempo > kMaxTempo)
        return false;
    std::lock_guard lock(m_lock);
    m_tempo = tempo;
    return true;
}

bool CRhythmPlayer::SetBarLength(int barLength)
{
    if (barLength < kMinBarLength || barLength > kMaxBarLength)
        return false;
    std::lock_guard lock(m_lock);
    // The count in progress runs on; the new length applies when the counter is next filled.
    m_barLength = barLength;
    return true;
}

bool CRhythmPlayer::SetInstrument(int instrument)
{
    if (instrument < 0 || instrument > 127)
        return false;
    std::lock_guard lock(m_lock);
    // Only remembered here: the message goes out through SendProgramChange.
    m_instrument = instrument;
    return true;
}

void CRhythmPlayer::SetEveryBar(bool on)
{
    std::lock_guard lock(m_lock);
    m_everyBar = on;
}

void CRhythmPlayer::SetPlayBass(bool on)
{
    std::lock_guard lock(m_lock);
    m_playBass = on;
}

void CRhythmPlayer::SetPicking(bool on)
{
    std::lock_guard lock(m_lock);
    m_picking = on;
}

void CRhythmPlayer::SetStep(int step, bool on)
{
    std::lock_guard lock(m_lock);
    m_patterns.SetStep(step, on);
}

void CRhythmPlayer::SetPatternMaps(PatternTable* strumMap, PatternTable* pickMap)
{
    std::lock_guard lock(m_lock);
    m_patterns.SetPatternMaps(strumMap, pickMap);
}

void CRhythmPlayer::ApplyStrumPattern(std::string_view name)
{
    // Unlike ApplyChordPatterns, this and ApplyPickPattern report nothing to the view.
    std::lock_guard lock(m_lock);
    m_patterns.ApplyStrumPattern(name);
}

void CRhythmPlayer::ApplyPickPattern(std::string_view name)
{
    std::lock_guard lock(m_lock);
    m_patterns.ApplyPickPattern(name);
}

// Each getter returns a copy taken under the lock; a tick may change the member again before the
// caller uses it.
#define FW_LOCKED_GETTER(type, name, member)                                                                 \
    type CRhythmPlayer::name() const                                                                         \
    {                                                                                                        \
        std::lock_guard lock(m_lock);                                                                        \
        return member;                                                                                       \
    }
FW_LOCKED_GETTER(bool, Started, m_started)
FW_LOCKED_GETTER(bool, Paused, m_paused)
FW_LOCKED_GETTER(int, Step, m_step)
FW_LOCKED_GETTER(int, StepCounter, m_stepCounter)
FW_LOCKED_GETTER(int, Interval, m_interval)
FW_LOCKED_GETTER(int, Tempo, m_tempo)
FW_LOCKED_GETTER(int, BarLength, m_barLength)
FW_LOCKED_GETTER(int, Instrument, m_instrument)
FW_LOCKED_GETTER(bool, EveryBar, m_everyBar)
FW_LOCKED_GETTER(bool, PlayBass, m_playBass)
FW_LOCKED_GETTER(bool, Picking, m_picking)
#undef FW_LOCKED_GETTER

} // namespace fw
