#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace fw::platform {

// Debian's General MIDI sound font.
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";
inline constexpr int kRenderSampleRate = 44100;
// How long the strings ring out after the last step.
inline constexpr std::int64_t kDefaultTailMs = 1000;

// A short MIDI message (status in bits 0-7, data in bits 8-23) at a time in milliseconds.
struct SynthEvent
{
    std::int64_t timeMs = 0;
    std::uint32_t message = 0;
};

// Whether a recording from 0 to endMs and tailMs more fits in a WAV file (whose sizes are 32-bit).
bool FitsInWav(std::int64_t endMs, std::int64_t tailMs = kDefaultTailMs);
// The longest recording a WAV file holds, in whole seconds.
std::int64_t MaxWavSeconds();

// Plays MIDI messages through the software synthesizer (FluidSynth) into a 16-bit stereo WAV
// file at 44.1 kHz, from time 0 to endMs and then tailMs more for the strings to ring out; each
// event sounds within 64 samples of its time. Note-on, note-off, program change and controller
// messages are played; others are ignored. The file's bytes go to `output` as they are made, a
// piece at a time, so the recording never sits in memory whole.
class WavRenderer
{
public:
    // Takes the bytes in order; false when they could not be kept (the rendering stops).
    using Output = std::function<bool(const char* data, std::size_t size)>;

    WavRenderer();
    ~WavRenderer();
    WavRenderer(const WavRenderer&) = delete;
    WavRenderer& operator=(const WavRenderer&) = delete;

    // Loads the sound font and writes the file's header. An empty text on success, else what went
    // wrong (the sound font could not be used, the recording would not fit in a WAV file, the
    // output failed).
    std::string Start(std::int64_t endMs, Output output, const std::string& soundFont = kDefaultSoundFont,
                      std::int64_t tailMs = kDefaultTailMs);
    // Renders up to the event's time, then plays it. Events come in time order. False when the
    // output failed.
    bool Play(const SynthEvent& event);
    // Renders the rest of the recording. False when the output failed.
    bool Finish();

private:
    struct Synth;
    bool RenderUntil(std::int64_t frame);

    std::unique_ptr<Synth> m_synth;
    Output m_output;
    std::int64_t m_totalFrames = 0;
    std::int64_t m_rendered = 0;
    bool m_failed = false;
};

} // namespace fw::platform
