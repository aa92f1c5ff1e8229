// Rendering a three-minute song: through the player to a MIDI file, and through the software
// synthesizer to a WAV file.
#include "audio/midi_file.h"
#include "audio/song_render.h"
#include "platform/synth_renderer.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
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

// The song's messages as the tool streams them: the note-offs added, the track encoded.
void BM_RenderMidi(benchmark::State& state)
{
    const std::string song = ThreeMinuteSong();
    double seconds = 0;
    for (auto _ : state) {
        fw::CSongRenderer renderer(song, {});
        fw::MidiTrackWriter track(renderer.IntervalMs());
        fw::NoteOffInserter noteOffs;
        std::vector<fw::TimedMidiMessage> sounding;
        std::string bytes;
        track.Begin(25, bytes);
        renderer.Play([&](const fw::TimedMidiMessage& m) {
            noteOffs.Add(m, sounding);
            for (const auto& s : sounding)
                track.Add(s, bytes);
            sounding.clear();
            return true;
        });
        noteOffs.End(renderer.EndMs(), sounding);
        for (const auto& s : sounding)
            track.Add(s, bytes);
        track.End(renderer.EndMs(), bytes);
        benchmark::DoNotOptimize(bytes);
        seconds = double(renderer.EndMs()) / 1000;
    }
    state.counters["song_seconds"] = seconds;
}
BENCHMARK(BM_RenderMidi)->Unit(benchmark::kMillisecond);

// An hour of song to MIDI: the memory the rendering takes stays that of the song, not of its
// length (see the peak resident size the tool reports for such a song).
void BM_RenderMidiOneHour(benchmark::State& state)
{
    std::string song = ThreeMinuteSong();
    const std::string once = song;
    for (int i = 1; i < 20; ++i)
        song += once;
    double seconds = 0;
    for (auto _ : state) {
        fw::CSongRenderer renderer(song, {});
        std::size_t messages = 0;
        renderer.Play([&](const fw::TimedMidiMessage&) {
            ++messages;
            return true;
        });
        benchmark::DoNotOptimize(messages);
        seconds = double(renderer.EndMs()) / 1000;
    }
    state.counters["song_seconds"] = seconds;
}
BENCHMARK(BM_RenderMidiOneHour)->Unit(benchmark::kMillisecond);

void BM_RenderWav(benchmark::State& state)
{
    const std::string song = ThreeMinuteSong();
    const fw::RenderedSong rendered = fw::RenderSong(song, {});
    const auto sounding = fw::WithNoteOffs(rendered.noteOns, rendered.endMs);
    const std::string wav = (std::filesystem::temp_directory_path() / "fretwise-render-bench.wav").string();
    for (auto _ : state) {
        std::FILE* file = std::fopen(wav.c_str(), "wb");
        if (file == nullptr) {
            state.SkipWithError("cannot write the WAV file");
            break;
        }
        fw::platform::WavRenderer renderer;
        std::string error = renderer.Start(rendered.endMs, [file](const char* data, std::size_t size) {
            return std::fwrite(data, 1, size, file) == size;
        });
        renderer.Play({0, 0xC0u | 25u << 8});
        for (const auto& m : sounding)
            renderer.Play({m.timeMs, m.message});
        if (error.empty() && !renderer.Finish())
            error = "cannot write the WAV file";
        std::fclose(file);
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
