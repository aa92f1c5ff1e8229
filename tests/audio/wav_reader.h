/*
 * Loads a WAV file into memory and answers questions about it in frames, one frame being a sample
 * for each channel. ReadWavFile walks the file's chunks, takes the format from one and the samples
 * from another, and gives nothing unless the result is 16-bit with a positive channel count and
 * rate.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fw::test {

// A 16-bit PCM WAV file as its samples, channels interleaved.
struct WavSound
{
    int channels = 0;
    int rate = 0;
    std::vector<std::int16_t> samples;

    std::size_t Frames() const
    {
        // An incomplete last frame is not counted, and zero channels give 0 rather than a division
        // by zero.
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double Seconds() const { return rate > 0 ? static_cast<double>(Frames()) / rate : 0; }
    // The loudest sample of any channel in frames [from, to).
    int Peak(std::size_t from, std::size_t to) const
    {
        int peak = 0;
        // Samples are widened to int before abs, so -32768 gives 32768; an empty range gives 0.
        for (std::size_t i = from * channels; i < std::min(to, Frames()) * channels; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        return peak;
    }
    std::size_t FrameAt(double seconds) const
    {
        // Negative times clamp to frame 0 and fractions are cut off, but the end is not clamped:
        // 0.5 s at 44100 Hz is frame 22050.
        return static_cast<std::size_t>(std::max(0.0, seconds) * rate);
    }
};

inline std::optional<WavSound> ReadWavFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                     static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    WavSound wav;
    int bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        std::size_t size = u32(at + 4);
        const std::size_t body = at + 8;
        // A chunk claiming more bytes than remain is cut to the file's end, which keeps the reads
        // below in bounds.
        size = std::min(size, bytes.size() - body);
        if (id == "fmt " && size >= 16) {
            wav.channels = static_cast<int>(u16(body + 2));
            wav.rate = static_cast<int>(u32(body + 4));
            bits = static_cast<int>(u16(body + 14));
        } else if (id == "data") {
            wav.samples.resize(size / 2);
            std::memcpy(wav.samples.data(), bytes.data() + body, wav.samples.size() * 2);
        }
        // Chunks are padded to even length: a 5-byte chunk whose body starts at 20 puts the next
        // header at 26.
        at = body + size + (size & 1);
    }
    if (bits != 16 || wav.channels <= 0 || wav.rate <= 0)
        return std::nullopt;
    return wav;
}

} // namespace fw::test
