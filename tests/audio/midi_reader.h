/*
 * Decodes the bytes of a MIDI file into events with absolute times, using one cursor that the
 * small lambdas share and move forward. The fourteen header bytes come first, then the first track
 * chunk, whose events are collected up to the end-of-track mark. The track count is taken from the
 * header, but further tracks are not decoded. A failed check gives nullopt, not a partial result.
 */
#pragma once

// A reader of Standard MIDI Files for the tests, written apart from the writer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fw::test {

struct MidiFileEvent
{
    std::int64_t tick = 0; // absolute
    int status = 0;        // 0xFF for meta events
    int data1 = 0;         // meta type for meta events
    int data2 = 0;
    std::string metaData;
};

struct MidiFileContents
{
    int format = -1;
    int tracks = 0;
    int division = 0;
    std::vector<MidiFileEvent> events; // of the first track
};

inline std::optional<MidiFileContents> ReadMidiFile(const std::string& bytes)
{
    std::size_t at = 0;
    auto need = [&](std::size_t n) { return at + n <= bytes.size(); };
    auto byte = [&]() -> int { return static_cast<unsigned char>(bytes[at++]); };
    // The format stores numbers high byte first: the bytes 01 DC give 476.
    auto big = [&](int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | static_cast<std::uint32_t>(byte());
        return v;
    };
    // Seven bits a byte, with the high bit set while more follow: 81 48 gives 1 * 128 + 72 = 200.
    // The limit of eight bytes keeps the value within 56 bits, so the shifts lose nothing.
    auto vlq = [&]() -> std::optional<std::uint64_t> {
        std::uint64_t v = 0;
        for (int i = 0; i < 8 && need(1); ++i) {
            int b = byte();
            v = v << 7 | static_cast<std::uint64_t>(b & 0x7F);
            if ((b & 0x80) == 0)
                return v;
        }
        return std::nullopt;
    };
    MidiFileContents file;
    if (!need(14) || bytes.compare(0, 4, "MThd") != 0)
        return std::nullopt;
    at = 4;
    if (big(4) != 6)
        return std::nullopt;
    file.format = static_cast<int>(big(2));
    file.tracks = static_cast<int>(big(2));
    file.division = static_cast<int>(big(2));
    if (!need(8) || bytes.compare(at, 4, "MTrk") != 0)
        return std::nullopt;
    at += 4;
    const std::size_t length = big(4);
    if (!need(length))
        return std::nullopt;
    const std::size_t end = at + length;
    std::int64_t tick = 0;
    int running = 0;
    bool ended = false;
    while (at < end && !ended) {
        auto delta = vlq();
        if (!delta || at >= end)
            return std::nullopt;
        tick += static_cast<std::int64_t>(*delta);
        MidiFileEvent event;
        event.tick = tick;
        int first = byte();
        if (first == 0xFF) {
            event.status = 0xFF;
            event.data1 = byte();
            auto size = vlq();
            if (!size || at + *size > end)
                return std::nullopt;
            event.metaData = bytes.substr(at, *size);
            at += *size;
            ended = event.data1 == 0x2F;
        } else if (first == 0xF0 || first == 0xF7) {
            // System exclusive data yields no event, but its delta is already in tick, so later
            // events keep their times.
            auto size = vlq();
            if (!size || at + *size > end)
                return std::nullopt;
            at += *size;
            continue;
        } else {
            // Without the high bit this is already the first data byte, and the last channel
            // status applies again.
            if (first & 0x80) {
                running = first;
                first = byte();
            }
            if (running == 0)
                return std::nullopt;
            event.status = running;
            event.data1 = first;
            // Program change and channel pressure have one data byte; reading a second would
            // swallow the next delta. data2 stays 0 for them.
            const int kind = running & 0xF0;
            if (kind != 0xC0 && kind != 0xD0)
                event.data2 = byte();
        }
        file.events.push_back(event);
    }
    // Running out of bytes before the 2F meta event makes the track invalid.
    if (!ended)
        return std::nullopt;
    return file;
}

} // namespace fw::test
