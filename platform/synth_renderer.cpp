#include "synth_renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fluidsynth.h>
#include <memory>
#include <thread>
#include <vector>

namespace fw::platform {
namespace {

struct SettingsDeleter
{
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter
{
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

static_assert(std::endian::native == std::endian::little, "samples are written as they lie in memory");

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
// Frames rendered per call: large calls keep the synthesizer's per-call work small.
constexpr std::int64_t kChunkFrames = 8192;

void PutLittleEndian(unsigned char* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i) & 0xFF);
}

// The 44-byte header of a 16-bit PCM WAV file holding `frames` stereo frames.
std::array<unsigned char, 44> WavHeader(std::uint32_t frames)
{
    const std::uint32_t dataBytes = frames * kChannels * kBytesPerSample;
    std::array<unsigned char, 44> h{};
    std::memcpy(h.data(), "RIFF", 4);
    PutLittleEndian(&h[4], 36 + dataBytes, 4);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    PutLittleEndian(&h[16], 16, 4);
    PutLittleEndian(&h[20], 1, 2); // PCM
    PutLittleEndian(&h[22], kChannels, 2);
    PutLittleEndian(&h[24], kRenderSampleRate, 4);
    PutLittleEndian(&h[28], kRenderSampleRate * kChannels * kBytesPerSample, 4);
    PutLittleEndian(&h[32], kChannels * kBytesPerSample, 2);
    PutLittleEndian(&h[34], 8 * kBytesPerSample, 2);
    std::memcpy(&h[36], "data", 4);
    PutLittleEndian(&h[40], dataBytes, 4);
    return h;
}

constexpr float kReleaseOffsetTimecents = -7200;

std::int64_t SampleOf(std::int64_t timeMs)
{
    return timeMs * kRenderSampleRate / 1000;
}

void Dispatch(fluid_synth_t* synth, std::uint32_t message)
{
    const int status = static_cast<int>(message & 0xF0);
    const int channel = static_cast<int>(message & 0x0F);
    const int data1 = static_cast<int>(message >> 8 & 0x7F);
    const int data2 = static_cast<int>(message >> 16 & 0x7F);
    switch (status) {
    case 0x90:
        if (data2 > 0)
            fluid_synth_noteon(synth, channel, data1, data2);
        else
            fluid_synth_noteoff(synth, channel, data1);
        break;
    case 0x80:
        fluid_synth_noteoff(synth, channel, data1);
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, data1);
        break;
    default:
        break;
    }
}

// FluidSynth reports on standard error by default; keep only its errors.
void QuietLog(int level, const char* message, void*)
{
    if (level <= FLUID_ERR)
        std::fprintf(stderr, "fluidsynth: %s\n", message);
}

} // namespace

std::string RenderWav(std::span<const SynthEvent> events, std::int64_t endMs, const std::string& wavPath,
                      const std::string& soundFont, std::int64_t tailMs)
{
    for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, QuietLog, nullptr);

    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    if (!settings)
        return "cannot create the synthesizer's settings";
    fluid_settings_setnum(settings.get(), "synth.sample-rate", kRenderSampleRate);
    fluid_settings_setint(settings.get(), "synth.audio-channels", 1); // one stereo pair
    // Voices are shared out over a few threads of the synthesizer's own; beyond four the
    // hand-over every 64 samples costs more than it gains.
    fluid_settings_setint(settings.get(), "synth.cpu-cores",
                          static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
    // Load only the samples of the instruments played, not the whole 140 MB font.
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);

    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    if (!synth)
        return "cannot create the synthesizer";
    if (fluid_synth_sfload(synth.get(), soundFont.c_str(), 1) == FLUID_FAILED)
        return "cannot load the sound font " + soundFont;
    // A string struck again stops ringing, so its previous note need not fade for the sound font's
    // full release (about nine seconds for the guitars): 7200 timecents shorter is about 0.15 s.
    // Without this, voices pile up to the polyphony limit and rendering slows down tenfold.
    for (int channel = 0; channel < 16; ++channel)
        fluid_synth_set_gen(synth.get(), channel, GEN_VOLENVRELEASE, kReleaseOffsetTimecents);

    const std::int64_t totalFrames = SampleOf(endMs + tailMs);
    if (totalFrames < 0 || totalFrames > 0x7FFFFFFF / (kChannels * kBytesPerSample))
        return "the recording would be too long for a WAV file";
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(wavPath.c_str(), "wb"));
    if (!file)
        return "cannot write " + wavPath;
    // A file that could not be written whole is not left behind.
    auto failed = [&] {
        file.reset();
        std::remove(wavPath.c_str());
        return "cannot write " + wavPath;
    };
    const auto header = WavHeader(static_cast<std::uint32_t>(totalFrames));
    if (std::fwrite(header.data(), 1, header.size(), file.get()) != header.size())
        return failed();

    std::vector<std::int16_t> buffer(static_cast<std::size_t>(kChunkFrames) * kChannels);
    std::int64_t rendered = 0;
    auto renderUntil = [&](std::int64_t frame) {
        frame = std::min(frame, totalFrames);
        while (rendered < frame) {
            const int frames = static_cast<int>(std::min(kChunkFrames, frame - rendered));
            if (fluid_synth_write_s16(synth.get(), frames, buffer.data(), 0, 2, buffer.data(), 1, 2) !=
                FLUID_OK)
                return false;
            const std::size_t samples = static_cast<std::size_t>(frames) * kChannels;
            if (std::fwrite(buffer.data(), kBytesPerSample, samples, file.get()) != samples)
                return false;
            rendered += frames;
        }
        return true;
    };
    for (const SynthEvent& event : events) {
        if (!renderUntil(SampleOf(event.timeMs)))
            return failed();
        Dispatch(synth.get(), event.message);
    }
    if (!renderUntil(totalFrames) || std::fflush(file.get()) != 0)
        return failed();
    if (std::fclose(file.release()) != 0) {
        std::remove(wavPath.c_str());
        return "cannot write " + wavPath;
    }
    return {};
}

} // namespace fw::platform
