#include "midi_file.h"

#include <algorithm>
#include <array>

namespace fw {
namespace {

constexpr std::uint32_t kNoteOn = 0x90;
constexpr std::uint32_t kNoteOff = 0x80;
constexpr std::uint32_t kProgramChange = 0xC0;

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

void AppendBigEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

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

std::vector<TimedMidiMessage> WithNoteOffs(std::span<const TimedMidiMessage> messages, std::int64_t endMs)
{
    std::vector<TimedMidiMessage> out;
    out.reserve(messages.size() * 2);
    // Sounding notes per channel.
    std::array<std::array<bool, 128>, 16> sounding{};
    for (const TimedMidiMessage& m : messages) {
        const std::uint32_t status = m.message & 0xF0;
        const std::uint32_t channel = m.message & 0x0F;
        const std::uint32_t note = m.message >> 8 & 0x7F;
        const std::uint32_t velocity = m.message >> 16 & 0x7F;
        const bool on = status == kNoteOn && velocity > 0;
        const bool off = status == kNoteOff || (status == kNoteOn && velocity == 0);
        if (on && sounding[channel][note])
            out.push_back({m.timeMs, kNoteOff | channel | note << 8});
        if (on || off)
            sounding[channel][note] = on;
        out.push_back(m);
    }
    for (std::uint32_t channel = 0; channel < 16; ++channel)
        for (std::uint32_t note = 0; note < 128; ++note)
            if (sounding[channel][note])
                out.push_back({endMs, kNoteOff | channel | note << 8});
    return out;
}

std::string StandardMidiFile(std::span<const TimedMidiMessage> messages, std::int64_t endMs,
                             int stepIntervalMs, int program)
{
    const int ticksPerQuarter = std::clamp(4 * stepIntervalMs, 1, 0x7FFF);
    const std::uint32_t microsPerQuarter = static_cast<std::uint32_t>(ticksPerQuarter) * 1000;

    std::string track;
    // Tempo meta event.
    track += '\0';
    track += "\xFF\x51\x03";
    AppendBigEndian(track, microsPerQuarter, 3);
    // Program change on channel 1.
    track += '\0';
    track.push_back(static_cast<char>(kProgramChange));
    track.push_back(static_cast<char>(program & 0x7F));

    std::int64_t now = 0;
    for (const TimedMidiMessage& m : messages) {
        const std::int64_t at = std::max(m.timeMs, now);
        AppendVariableLength(track, static_cast<std::uint64_t>(at - now));
        now = at;
        const auto status = static_cast<std::uint8_t>(m.message & 0xFF);
        track.push_back(static_cast<char>(status));
        track.push_back(static_cast<char>(m.message >> 8 & 0x7F));
        if (DataLength(status) == 2)
            track.push_back(static_cast<char>(m.message >> 16 & 0x7F));
    }
    AppendVariableLength(track, static_cast<std::uint64_t>(std::max(endMs, now) - now));
    track += "\xFF\x2F";
    track += '\0';

    std::string file = "MThd";
    AppendBigEndian(file, 6, 4);
    AppendBigEndian(file, 0, 2); // format 0
    AppendBigEndian(file, 1, 2); // one track
    AppendBigEndian(file, static_cast<std::uint32_t>(ticksPerQuarter), 2);
    file += "MTrk";
    AppendBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
    file += track;
    return file;
}

} // namespace fw
