// Rendering a three-minute song: through the player to a MIDI file, and through the software
// synthesizer to a WAV file.
#include "audio/midi_file.h"
#include "audio/song_render.h"
#include "platform/synth_renderer.h"

#include <array>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// About three minutes at tempo 126: 96 chord units of 16 steps of 119 ms, with strum patterns
// changing every verse and chorus.
std::string ThreeMinuteSong()
{
    constexpr std::array<const char*, 8> kVerse{"G", "D/F#", "Em7", "C", "Am", "D", "Gmaj7", "Cadd9"};
    constexpr std::array<const char*, 8> kChorus{"C", "G/B", "Am7", "F", "C/G", "Dsus4", "D", "G"};
    std::string song =
        "Tempo : 126 bpm\r\nStrumVerse : X/X/X/X/X//X//XX\r\nStrumChorus : X/XX/XX/X//XXXXX\r\n";
    for (int part = 0; part < 6; ++part) {
        const bool chorus = part % 2 == 1;
        song += chorus ? "[StrumChorus]\r\n" : "[StrumVerse]\r\n";
        for (int line = 0; line < 2; ++line) {
            for (const char* chord : chorus ? kChorus : kVerse)
                song += std::string(chord) + "   ";
            song += "\r\nthe words of the song go here under the chords\r\n";
        }
    }
    return song;
}

void BM_RenderMidi(benchmark::State& state)
{
    const std::string song = ThreeMinuteSong();
    double seconds = 0;
    for (auto _ : state) {
        const fw::RenderedSong rendered = fw::RenderSong(song, {});
        const auto sounding = fw::WithNoteOffs(rendered.noteOns, rendered.endMs);
        benchmark::DoNotOptimize(fw::StandardMidiFile(sounding, rendered.endMs, rendered.intervalMs, 25));
        seconds = double(rendered.endMs) / 1000;
    }
    state.counters["song_seconds"] = seconds;
}
BENCHMARK(BM_RenderMidi)->Unit(benchmark::kMillisecond);

void BM_RenderWav(benchmark::State& state)
{
    const std::string song = ThreeMinuteSong();
    const fw::RenderedSong rendered = fw::RenderSong(song, {});
    const auto sounding = fw::WithNoteOffs(rendered.noteOns, rendered.endMs);
    std::vector<fw::platform::SynthEvent> events{{0, 0xC0u | 25u << 8}};
    for (const auto& m : sounding)
        events.push_back({m.timeMs, m.message});
    const std::string wav = (std::filesystem::temp_directory_path() / "fretwise-render-bench.wav").string();
    for (auto _ : state) {
        const std::string error = fw::platform::RenderWav(events, rendered.endMs, wav);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::filesystem::remove(wav);
    const double audioSeconds = double(rendered.endMs + 1000) / 1000;
    state.counters["song_seconds"] = audioSeconds;
    // Seconds of sound per second of rendering.
    state.counters["x_real_time"] =
        benchmark::Counter(audioSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderWav)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
