#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fw {

// A short MIDI message (status in bits 0-7, data in bits 8-23) at a time in milliseconds.
struct TimedMidiMessage
{
    std::int64_t timeMs = 0;
    std::uint32_t message = 0;

    bool operator==(const TimedMidiMessage&) const = default;
};

// The player sends note-ons only and lets strings ring until they are struck again. For other
// programs to sound the same, a note-off goes just before each note-on of a note that is still
// sounding, and at the end for every note still sounding then. Messages come in time order, one
// at a time, so that a song of any length never needs to be held whole.
class NoteOffInserter
{
public:
    // Appends the message to `out`, preceded by the note-off it needs.
    void Add(const TimedMidiMessage& message, std::vector<TimedMidiMessage>& out);
    // Appends a note-off at endMs for every note still sounding.
    void End(std::int64_t endMs, std::vector<TimedMidiMessage>& out);

private:
    std::array<std::array<bool, 128>, 16> m_sounding{}; // per channel and note
};

// All messages with their note-offs, as NoteOffInserter gives them.
std::vector<TimedMidiMessage> WithNoteOffs(std::span<const TimedMidiMessage> messages, std::int64_t endMs);

// The track of a Standard MIDI File, format 0, with one tick per millisecond: the quarter note
// is four steps of stepIntervalMs, which the tempo meta event states, so every step falls on the
// sixteenth grid. It opens with the tempo and a program change on channel 1; then come the
// messages in time order and the end of track. The bytes are appended to the caller's buffer as
// they come.
class MidiTrackWriter
{
public:
    explicit MidiTrackWriter(int stepIntervalMs);

    int TicksPerQuarter() const { return m_ticksPerQuarter; }
    void Begin(int program, std::string& out);
    void Add(const TimedMidiMessage& message, std::string& out);
    void End(std::int64_t endMs, std::string& out);

private:
    int m_ticksPerQuarter;
    std::int64_t m_now = 0;
};

// The bytes before a format-0 file's track: the header chunk and the track chunk's header,
// which gives the track's length (big-endian, at kMidiTrackLengthOffset).
inline constexpr std::size_t kMidiFileHeadBytes = 22;
inline constexpr std::size_t kMidiTrackLengthOffset = 18;
std::string MidiFileHead(int ticksPerQuarter, std::uint32_t trackBytes);
std::string MidiTrackLength(std::uint32_t trackBytes);

// The whole file of MidiTrackWriter's track, in memory.
std::string StandardMidiFile(std::span<const TimedMidiMessage> messages, std::int64_t endMs,
                             int stepIntervalMs, int program);

} // namespace fw
