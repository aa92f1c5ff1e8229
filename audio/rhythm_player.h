#pragma once

#include "audio/player_interfaces.h"
#include "audio/rhythm_patterns.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

namespace fw {

class CChordShape;
struct ChordPlayback;

inline constexpr int kMinTempo = 25;
inline constexpr int kMaxTempo = 250;
inline constexpr int kMinBarLength = 1;
inline constexpr int kMaxBarLength = 32;
inline constexpr int kDefaultInstrument = 25;
inline constexpr std::string_view kTimerRefusedMessage = "Drummer is out to lunch!";

// Milliseconds of one sixteenth note at a tempo in quarter notes per minute (integer steps).
constexpr int StepInterval(int tempo)
{
    return tempo > 0 ? (60000 / tempo) / 4 : 0;
}

// Velocity of a strike from the character of its step: 127 - 14 x digit, 127 for any non-digit.
int StepVelocity(char patternCharacter);

// What the player shows. Every callback may run on the timer thread with the player lock held: it
// must hand its work to the GUI thread and return at once, never wait for that thread. What it
// hands over carries the player's Generation() and is dropped on arrival when that has moved on.
struct PlayerView
{
    // The step being played (1..16) shows a disabled box, every other box an enabled one; 0: none.
    std::function<void(int step)> stepPlayed;
    std::function<void(bool playEnabled, bool stopEnabled)> buttons;
    // The combo selections and step boxes after a chord's patterns were applied.
    std::function<void(int strumSelection, int pickSelection, const StepGrid& steps)> patternsApplied;
    std::function<void()> showFields;
    // Play takes over the panel's field values before it starts the timer (GUI thread).
    std::function<void()> takeFields;
    // Play readies the output before anything sounds (GUI thread): an output still opening is
    // waited for, and one that did not open is reported.
    std::function<void()> prepareOutput;
    std::function<void(std::string_view text)> message;
};

// The rhythm player: plays the current chord on a grid of sixteen steps, strumming by the strum
// pattern (with a bass note) or picking by the pick rows, and moves on to the song's next chord
// after bar length x duration steps. Tick runs on the timer's thread; everything else on the GUI
// thread. The player lock serialises the tick with every change of the player's state, the
// current chord and the song's analysis; it is re-entrant.
//
// Play, Stop, Reset and SetView stop or start the timer and must be called without the player
// lock held (stopping waits for a running tick, which takes the lock).
class CRhythmPlayer
{
public:
    // Plays the current chord's shape with its playback context (duration and pattern names).
    CRhythmPlayer(const CChordShape& currentChord, const ChordPlayback& playback, IPlayerTimer& timer,
                  IMidiOut& midi, PlayerView view = {});
    ~CRhythmPlayer();
    CRhythmPlayer(const CRhythmPlayer&) = delete;
    CRhythmPlayer& operator=(const CRhythmPlayer&) = delete;

    std::recursive_mutex& Lock() { return m_lock; }
    // Moves on with every Reset, Stop, Rewind and SetView. What a tick handed to the GUI thread
    // before is stale then: these calls show the player's state themselves, on the GUI thread.
    std::uint64_t Generation() const { return m_generation.load(std::memory_order_acquire); }
    // What the player shows from now on: the panel hands over its windows once they exist.
    void SetPlayerView(PlayerView view);

    // Starts, or resumes when paused; does nothing while playing.
    void Play();
    // Pauses, or resumes when already paused.
    void Stop();
    // Back to idle at step 1 on the song's first chord.
    void Reset(bool select);
    // The song's first chord becomes current, with a full step counter and its patterns.
    void Rewind(bool select);
    // The song's next (previous) chord becomes current, with its patterns; the counter stays.
    void NextChord();
    void PrevChord();
    // Strikes every sounding string of the current chord at once.
    void Strum(int velocity);
    // Chooses the instrument of channel 1 on the player's output.
    void SendProgramChange(int instrument);
    // Attaches a song (or none) and resets.
    void SetView(IPlayerSong* song, bool select);
    // Forgets the song without resetting: for a song that is going away.
    void DetachView();
    // One step, called by the timer.
    void Tick();
    // Stops the timer for good, in every state; later ticks do nothing.
    void Close();

    // The panel's fields. A value out of range is refused (false) and the last valid one stays.
    bool SetTempo(int tempo);
    bool SetBarLength(int barLength);
    bool SetInstrument(int instrument);
    void SetEveryBar(bool on);
    void SetPlayBass(bool on);
    void SetPicking(bool on);
    void SetStep(int step, bool on);

    // The pattern maps and the patterns in force (the panel's combos and step boxes).
    void SetPatternMaps(PatternTable* strumMap, PatternTable* pickMap);
    void ApplyStrumPattern(std::string_view name);
    void ApplyPickPattern(std::string_view name);
    // Read only with the lock held while the player may be running.
    const CRhythmPatterns& Patterns() const { return m_patterns; }

    bool Started() const;
    bool Paused() const;
    int Step() const;
    int StepCounter() const;
    int Interval() const;
    int Tempo() const;
    int BarLength() const;
    int Instrument() const;
    bool EveryBar() const;
    bool PlayBass() const;
    bool Picking() const;

private:
    void ApplyChordPatterns();
    void ShowPlayedStep() const;
    void ShowPatterns() const;
    // With the lock held: stale hand-overs are dropped from now on.
    void AdvanceGeneration();

    mutable std::recursive_mutex m_lock;
    const CChordShape& m_chord;
    const ChordPlayback& m_playback;
    IPlayerTimer& m_timer;
    IMidiOut& m_midi;
    PlayerView m_view;
    IPlayerSong* m_song = nullptr;
    CRhythmPatterns m_patterns;
    bool m_started = false;
    bool m_paused = false;
    bool m_closed = false;
    int m_step = 1;
    int m_playedStep = 0; // the step the last tick played, 0 when idle
    std::atomic<std::uint64_t> m_generation{0};
    int m_stepCounter = 0;
    int m_interval = 0;
    int m_tempo = 126;
    int m_barLength = 16;
    int m_instrument = kDefaultInstrument;
    bool m_everyBar = true;
    bool m_playBass = true;
    bool m_picking = false;
};

} // namespace fw
