#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fw::platform {

// Debian's General MIDI sound font.
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";
inline constexpr int kRenderSampleRate = 44100;

// A short MIDI message (status in bits 0-7, data in bits 8-23) at a time in milliseconds.
struct SynthEvent
{
    std::int64_t timeMs = 0;
    std::uint32_t message = 0;
};

// Plays the events (in time order) through the software synthesizer (FluidSynth) into a 16-bit
// stereo WAV file at 44.1 kHz, from time 0 to endMs and then tailMs more for the strings to ring
// out; each event sounds within 64 samples of its time. Note-on,
// note-off, program change and controller messages are played; others are ignored. Returns an
// empty text on success, else what went wrong (the sound font or the file could not be used); a
// file that could not be written whole is removed.
std::string RenderWav(std::span<const SynthEvent> events, std::int64_t endMs, const std::string& wavPath,
                      const std::string& soundFont = kDefaultSoundFont, std::int64_t tailMs = 1000);

} // namespace fw::platform
