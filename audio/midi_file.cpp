/*
 * Turns timed MIDI messages into the bytes of a Standard MIDI File. NoteOffInserter adds the
 * missing note-offs, and MidiTrackWriter writes each message with its distance in time from the
 * one before. A writer needs Begin, then Add in time order, then End. StandardMidiFile does this
 * in memory and expects messages that already have their note-offs.
 */
#include "midi_file.h"

#include <algorithm>

namespace fw {
namespace {

constexpr std::uint32_t kNoteOn = 0x90;
constexpr std::uint32_t kNoteOff = 0x80;
constexpr std::uint32_t kProgramChange = 0xC0;

// Program change and channel pressure carry one data byte; the other channel messages are written
// with two.
int DataLength(std::uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    default:
        return 2;
    }
}

// Highest byte first: 500 in two bytes is 01 F4.
void AppendBigEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// Seven bits to a byte, highest group first, with the top bit set on all but the last byte. 300 is
// 2 * 128 + 44 and becomes 82 2C. Ten bytes are enough for 64 bits.
void AppendVariableLength(std::string& out, std::uint64_t value)
{
    std::array<char, 10> bytes{};
    int count = 0;
    do {
        bytes[count++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out.push_back(static_cast<char>(bytes[--count] | 0x80));
    out.push_back(bytes[0]);
}

} // namespace

void NoteOffInserter::Add(const TimedMidiMessage& m, std::vector<TimedMidiMessage>& out)
{
    const std::uint32_t status = m.message & 0xF0;
    const std::uint32_t channel = m.message & 0x0F;
    const std::uint32_t note = m.message >> 8 & 0x7F;
    const std::uint32_t velocity = m.message >> 16 & 0x7F;
    const bool on = status == kNoteOn && velocity > 0;
    // A note-on with velocity 0 counts as a note-off, as MIDI defines it.
    const bool off = status == kNoteOff || (status == kNoteOn && velocity == 0);
    if (on && m_sounding[channel][note])
        out.push_back({m.timeMs, kNoteOff | channel | note << 8});
    if (on || off)
        m_sounding[channel][note] = on;
    out.push_back(m);
}

void NoteOffInserter::End(std::int64_t endMs, std::vector<TimedMidiMessage>& out)
{
    for (std::uint32_t channel = 0; channel < 16; ++channel) {
        for (std::uint32_t note = 0; note < 128; ++note) {
            if (m_sounding[channel][note])
                out.push_back({endMs, kNoteOff | channel | note << 8});
            // Cleared so that the inserter can start on another song.
            m_sounding[channel][note] = false;
        }
    }
}

std::vector<TimedMidiMessage> WithNoteOffs(std::span<const TimedMidiMessage> messages, std::int64_t endMs)
{
    std::vector<TimedMidiMessage> out;
    // A note-on causes at most one added note-off, either at its next strike or at the end, so
    // twice the count is enough.
    out.reserve(messages.size() * 2);
    NoteOffInserter inserter;
    for (const TimedMidiMessage& m : messages)
        inserter.Add(m, out);
    inserter.End(endMs, out);
    return out;
}

MidiTrackWriter::MidiTrackWriter(int stepIntervalMs)
    : m_ticksPerQuarter(std::clamp(4 * stepIntervalMs, 1, 0x7FFF))
{}

void MidiTrackWriter::Begin(int program, std::string& out)
{
    const std::uint32_t microsPerQuarter = static_cast<std::uint32_t>(m_ticksPerQuarter) * 1000;
    // Tempo meta event.
    out += '\0';
    out += "\xFF\x51\x03";
    AppendBigEndian(out, microsPerQuarter, 3);
    // Program change on channel 1.
    out += '\0';
    out.push_back(static_cast<char>(kProgramChange));
    out.push_back(static_cast<char>(program & 0x7F));
    m_now = 0;
}

void MidiTrackWriter::Add(const TimedMidiMessage& m, std::string& out)
{
    // A message earlier than the last one is written at the last one's time, as a distance in time
    // cannot be negative.
    const std::int64_t at = std::max(m.timeMs, m_now);
    AppendVariableLength(out, static_cast<std::uint64_t>(at - m_now));
    m_now = at;
    const auto status = static_cast<std::uint8_t>(m.message & 0xFF);
    out.push_back(static_cast<char>(status));
    out.push_back(static_cast<char>(m.message >> 8 & 0x7F));
    if (DataLength(status) == 2)
        out.push_back(static_cast<char>(m.message >> 16 & 0x7F));
}

void MidiTrackWriter::End(std::int64_t endMs, std::string& out)
{
    AppendVariableLength(out, static_cast<std::uint64_t>(std::max(endMs, m_now) - m_now));
    out += "\xFF\x2F";
    // Added as a character, because appending a string literal stops at its first zero byte.
    out += '\0';
}

std::string MidiTrackLength(std::uint32_t trackBytes)
{
    std::string out;
    AppendBigEndian(out, trackBytes, 4);
    return out;
}

std::string MidiFileHead(int ticksPerQuarter, std::uint32_t trackBytes)
{
    std::string file = "MThd";
    AppendBigEndian(file, 6, 4);
    AppendBigEndian(file, 0, 2); // format 0
    AppendBigEndian(file, 1, 2); // one track
    AppendBigEndian(file, static_cast<std::uint32_t>(ticksPerQuarter), 2);
    file += "MTrk";
    file += MidiTrackLength(trackBytes);
    return file;
}

std::string StandardMidiFile(std::span<const TimedMidiMessage> messages, std::int64_t endMs,
                             int stepIntervalMs, int program)
{
    MidiTrackWriter writer(stepIntervalMs);
    std::string track;
    writer.Begin(program, track);
    for (const TimedMidiMessage& m : messages)
        writer.Add(m, track);
    writer.End(endMs, track);
    // The head is made last, because it states the length of the finished track.
    return MidiFileHead(writer.TicksPerQuarter(), static_cast<std::uint32_t>(track.size())) + track;
}

} // namespace fw
