#include "synth_renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fluidsynth.h>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace fw::platform {
namespace {

// FluidSynth and the many libraries it draws in (sound servers, codecs, windowing) take about ten
// milliseconds to load, more than fretwise-tool needs for a whole transposition; the library is
// therefore opened only when a recording is made.
struct FluidSynth
{
    decltype(&fluid_set_log_function) setLogFunction;
    decltype(&new_fluid_settings) newSettings;
    decltype(&delete_fluid_settings) deleteSettings;
    decltype(&fluid_settings_setnum) settingsSetNum;
    decltype(&fluid_settings_setint) settingsSetInt;
    decltype(&new_fluid_synth) newSynth;
    decltype(&delete_fluid_synth) deleteSynth;
    decltype(&fluid_synth_sfload) soundFontLoad;
    decltype(&fluid_synth_set_gen) setGenerator;
    decltype(&fluid_synth_write_s16) writeS16;
    decltype(&fluid_synth_noteon) noteOn;
    decltype(&fluid_synth_noteoff) noteOff;
    decltype(&fluid_synth_cc) controlChange;
    decltype(&fluid_synth_program_change) programChange;
};

// The library's functions, loaded once; null with `error` saying why when it cannot be loaded.
const FluidSynth* LoadFluidSynth(std::string& error)
{
    static std::once_flag once;
    static FluidSynth functions{};
    static std::string failure;
    static bool loaded = false;
    std::call_once(once, [] {
        void* library = ::dlopen(FW_FLUIDSYNTH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = ::dlerror();
            failure = "cannot load the synthesizer (" +
                      std::string(why != nullptr ? why : FW_FLUIDSYNTH_LIBRARY) + ")";
            return;
        }
        bool complete = true;
        auto resolve = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
            complete = complete && function != nullptr;
        };
        resolve(functions.setLogFunction, "fluid_set_log_function");
        resolve(functions.newSettings, "new_fluid_settings");
        resolve(functions.deleteSettings, "delete_fluid_settings");
        resolve(functions.settingsSetNum, "fluid_settings_setnum");
        resolve(functions.settingsSetInt, "fluid_settings_setint");
        resolve(functions.newSynth, "new_fluid_synth");
        resolve(functions.deleteSynth, "delete_fluid_synth");
        resolve(functions.soundFontLoad, "fluid_synth_sfload");
        resolve(functions.setGenerator, "fluid_synth_set_gen");
        resolve(functions.writeS16, "fluid_synth_write_s16");
        resolve(functions.noteOn, "fluid_synth_noteon");
        resolve(functions.noteOff, "fluid_synth_noteoff");
        resolve(functions.controlChange, "fluid_synth_cc");
        resolve(functions.programChange, "fluid_synth_program_change");
        if (!complete) {
            failure =
                "cannot load the synthesizer (" FW_FLUIDSYNTH_LIBRARY " lacks functions it should have)";
            return;
        }
        loaded = true;
    });
    if (!loaded) {
        error = failure;
        return nullptr;
    }
    return &functions;
}

struct SettingsDeleter
{
    const FluidSynth* fluid;
    void operator()(fluid_settings_t* s) const { fluid->deleteSettings(s); }
};
struct SynthDeleter
{
    const FluidSynth* fluid;
    void operator()(fluid_synth_t* s) const { fluid->deleteSynth(s); }
};

static_assert(std::endian::native == std::endian::little, "samples are written as they lie in memory");

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
// Frames rendered per call: large calls keep the synthesizer's per-call work small.
constexpr std::int64_t kChunkFrames = 8192;
// A WAV file's sizes are 32-bit; many readers take them as signed, so the data stays below 2 GB.
constexpr std::int64_t kMaxWavFrames = 0x7FFFFFFF / (kChannels * kBytesPerSample);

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

void Dispatch(const FluidSynth& fluid, fluid_synth_t* synth, std::uint32_t message)
{
    const int status = static_cast<int>(message & 0xF0);
    const int channel = static_cast<int>(message & 0x0F);
    const int data1 = static_cast<int>(message >> 8 & 0x7F);
    const int data2 = static_cast<int>(message >> 16 & 0x7F);
    switch (status) {
    case 0x90:
        if (data2 > 0)
            fluid.noteOn(synth, channel, data1, data2);
        else
            fluid.noteOff(synth, channel, data1);
        break;
    case 0x80:
        fluid.noteOff(synth, channel, data1);
        break;
    case 0xB0:
        fluid.controlChange(synth, channel, data1, data2);
        break;
    case 0xC0:
        fluid.programChange(synth, channel, data1);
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

bool FitsInWav(std::int64_t endMs, std::int64_t tailMs)
{
    const std::int64_t totalFrames = SampleOf(endMs + tailMs);
    return endMs >= 0 && tailMs >= 0 && totalFrames <= kMaxWavFrames;
}

std::int64_t MaxWavSeconds()
{
    return kMaxWavFrames / kRenderSampleRate;
}

struct WavRenderer::Synth
{
    explicit Synth(const FluidSynth& library)
        : fluid(library), settings(nullptr, {&library}), synth(nullptr, {&library})
    {}
    const FluidSynth& fluid;
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
    std::vector<std::int16_t> buffer;
};

WavRenderer::WavRenderer() = default;
WavRenderer::~WavRenderer() = default;

std::string WavRenderer::Start(std::int64_t endMs, Output output, const std::string& soundFont,
                               std::int64_t tailMs)
{
    if (!FitsInWav(endMs, tailMs))
        return "the recording would be too long for a WAV file";
    std::string loadError;
    const FluidSynth* fluid = LoadFluidSynth(loadError);
    if (fluid == nullptr)
        return loadError;
    for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid->setLogFunction(level, QuietLog, nullptr);

    auto synth = std::make_unique<Synth>(*fluid);
    synth->settings.reset(fluid->newSettings());
    if (!synth->settings)
        return "cannot create the synthesizer's settings";
    fluid_settings_t* settings = synth->settings.get();
    fluid->settingsSetNum(settings, "synth.sample-rate", kRenderSampleRate);
    fluid->settingsSetInt(settings, "synth.audio-channels", 1); // one stereo pair
    // Voices are shared out over a few threads of the synthesizer's own; beyond four the
    // hand-over every 64 samples costs more than it gains.
    fluid->settingsSetInt(settings, "synth.cpu-cores",
                          static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
    // Load only the samples of the instruments played, not the whole 140 MB font.
    fluid->settingsSetInt(settings, "synth.dynamic-sample-loading", 1);

    synth->synth.reset(fluid->newSynth(settings));
    if (!synth->synth)
        return "cannot create the synthesizer";
    if (fluid->soundFontLoad(synth->synth.get(), soundFont.c_str(), 1) == FLUID_FAILED)
        return "cannot load the sound font " + soundFont;
    // A string struck again stops ringing, so its previous note need not fade for the sound font's
    // full release (about nine seconds for the guitars): 7200 timecents shorter is about 0.15 s.
    // Without this, voices pile up to the polyphony limit and rendering slows down tenfold.
    for (int channel = 0; channel < 16; ++channel)
        fluid->setGenerator(synth->synth.get(), channel, GEN_VOLENVRELEASE, kReleaseOffsetTimecents);
    synth->buffer.resize(static_cast<std::size_t>(kChunkFrames) * kChannels);

    m_synth = std::move(synth);
    m_output = std::move(output);
    m_totalFrames = SampleOf(endMs + tailMs);
    m_rendered = 0;
    m_failed = false;
    const auto header = WavHeader(static_cast<std::uint32_t>(m_totalFrames));
    if (!m_output(reinterpret_cast<const char*>(header.data()), header.size())) {
        m_failed = true;
        return "cannot write the WAV file";
    }
    return {};
}

bool WavRenderer::RenderUntil(std::int64_t frame)
{
    if (m_failed || !m_synth)
        return false;
    frame = std::min(frame, m_totalFrames);
    std::int16_t* buffer = m_synth->buffer.data();
    while (m_rendered < frame) {
        const int frames = static_cast<int>(std::min(kChunkFrames, frame - m_rendered));
        if (m_synth->fluid.writeS16(m_synth->synth.get(), frames, buffer, 0, 2, buffer, 1, 2) != FLUID_OK) {
            m_failed = true;
            return false;
        }
        const std::size_t bytes = static_cast<std::size_t>(frames) * kChannels * kBytesPerSample;
        if (!m_output(reinterpret_cast<const char*>(buffer), bytes)) {
            m_failed = true;
            return false;
        }
        m_rendered += frames;
    }
    return true;
}

bool WavRenderer::Play(const SynthEvent& event)
{
    if (!RenderUntil(SampleOf(event.timeMs)))
        return false;
    Dispatch(m_synth->fluid, m_synth->synth.get(), event.message);
    return true;
}

bool WavRenderer::Finish()
{
    return RenderUntil(m_totalFrames);
}

} // namespace fw::platform
