#include "synth_renderer.h"

#include <cstdio>
#include <fluidsynth.h>
#include <memory>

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
struct RendererDeleter
{
    void operator()(fluid_file_renderer_t* r) const { delete_fluid_file_renderer(r); }
};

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
    fluid_settings_setstr(settings.get(), "audio.file.name", wavPath.c_str());
    fluid_settings_setstr(settings.get(), "audio.file.type", "wav");
    fluid_settings_setstr(settings.get(), "audio.file.format", "s16");
    fluid_settings_setnum(settings.get(), "synth.sample-rate", kRenderSampleRate);
    fluid_settings_setint(settings.get(), "synth.audio-channels", 1); // one stereo pair
    fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
    // Load only the samples of the instruments played, not the whole 140 MB font.
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);

    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    if (!synth)
        return "cannot create the synthesizer";
    if (fluid_synth_sfload(synth.get(), soundFont.c_str(), 1) == FLUID_FAILED)
        return "cannot load the sound font " + soundFont;
    std::unique_ptr<fluid_file_renderer_t, RendererDeleter> renderer(new_fluid_file_renderer(synth.get()));
    if (!renderer)
        return "cannot write " + wavPath;

    // A string struck again stops ringing, so its previous note need not fade for the sound font's
    // full release (about nine seconds for the guitars): 7200 timecents shorter is about 0.15 s.
    // Without this, voices pile up to the polyphony limit and rendering slows down tenfold.
    for (int channel = 0; channel < 16; ++channel)
        fluid_synth_set_gen(synth.get(), channel, GEN_VOLENVRELEASE, kReleaseOffsetTimecents);

    int period = 64;
    fluid_settings_getint(settings.get(), "audio.period-size", &period);
    std::int64_t rendered = 0;
    auto renderUntil = [&](std::int64_t sample) {
        while (rendered + period <= sample) {
            if (fluid_file_renderer_process_block(renderer.get()) != FLUID_OK)
                return false;
            rendered += period;
        }
        return true;
    };
    for (const SynthEvent& event : events) {
        if (!renderUntil(SampleOf(event.timeMs)))
            return "cannot write " + wavPath;
        Dispatch(synth.get(), event.message);
    }
    if (!renderUntil(SampleOf(endMs + tailMs)))
        return "cannot write " + wavPath;
    renderer.reset(); // closes the file
    return {};
}

} // namespace fw::platform
