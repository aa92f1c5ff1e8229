#pragma once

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
// sounding, and at endMs for every note still sounding then. Messages must be in time order.
std::vector<TimedMidiMessage> WithNoteOffs(std::span<const TimedMidiMessage> messages, std::int64_t endMs);

// A Standard MIDI File, format 0, with one tick per millisecond: the quarter note is four steps
// of stepIntervalMs, which the tempo meta event states, so every step falls on the sixteenth
// grid. Then a program change on channel 1, the messages in time order, and the end of track at
// endMs.
std::string StandardMidiFile(std::span<const TimedMidiMessage> messages, std::int64_t endMs,
                             int stepIntervalMs, int program);

} // namespace fw
