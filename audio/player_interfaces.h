#pragma once

#include <cstdint>
#include <functional>

// What the rhythm player needs of the world around it: a periodic timer, a MIDI output and the
// song whose chords it plays.
namespace fw {

class IPlayerTimer
{
public:
    enum class StartResult
    {
        Running,      // onTick is called every interval until Stop
        NoResolution, // the timer resolution could not be read or set: no timer
        Refused,      // the periodic timer could not be created: no timer
    };

    virtual ~IPlayerTimer() = default;
    // Starts calling onTick every intervalMs milliseconds, on a thread of the timer's own.
    virtual StartResult Start(int intervalMs, std::function<void()> onTick) = 0;
    // Stops the calls. On return no call of onTick is running or will start, so the caller must
    // not hold a lock that onTick takes. Stopping a stopped timer does nothing.
    virtual void Stop() = 0;
};

class IMidiOut
{
public:
    virtual ~IMidiOut() = default;
    // One short MIDI message: status byte in bits 0-7, first data byte in bits 8-15, second in
    // bits 16-23. Never blocks for long; a closed device drops the message.
    virtual void ShortMsg(std::uint32_t message) = 0;
};

// The song whose chords are played. Each call makes another chord current: it writes the chord's
// notes, bass, duration and pattern names into the current chord under the player lock, and hands
// any highlighting (when select is set) and repainting to the GUI thread without waiting for it.
class IPlayerSong
{
public:
    virtual ~IPlayerSong() = default;
    virtual void SelectFirstChord(bool select) = 0;
    // From the last chord on to the first.
    virtual void SelectNextChord(bool select) = 0;
    // From the first chord back to the last.
    virtual void SelectPreviousChord(bool select) = 0;
    // Highlights the current chord again, for a highlight handed to the GUI thread and dropped
    // there: nothing moves or is computed, and a chord already highlighted stays as it is.
    virtual void ShowCurrentChord() = 0;
};

// A note-on message on MIDI channel 1.
inline std::uint32_t NoteOnMessage(int note, int velocity)
{
    return 0x90u | (static_cast<std::uint32_t>(note) & 0x7Fu) << 8 |
           (static_cast<std::uint32_t>(velocity) & 0x7Fu) << 16;
}

} // namespace fw
