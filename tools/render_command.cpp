// fretwise-tool render: a song's accompaniment, as the rhythm player plays it, into a MIDI file
// and optionally a WAV file.
#include "audio/midi_file.h"
#include "audio/rhythm_player.h"
#include "audio/song_render.h"
#include "command.h"
#include "option_values.h"
#include "platform/synth_renderer.h"
#include "song_input.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace fw::tool {
namespace {

constexpr double kMaxSeconds = 24 * 60 * 60;

double SecondsOption(std::string_view value)
{
    double seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error != std::errc() || end != value.data() + value.size() || !(seconds > 0) || seconds > kMaxSeconds)
        throw UsageError("--seconds must be a number above 0 and at most 86400, not '" + std::string(value) +
                         "'");
    return seconds;
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && std::fclose(file) != 0)
        ok = false;
    if (!ok)
        throw UsageError("cannot write " + path);
}

int RunRender(Args args)
{
    std::string_view songPath;
    std::string midiPath;
    std::string wavPath;
    RenderSettings settings;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "-o")
            midiPath = OptionValue(args, i);
        else if (arg == "--wav")
            wavPath = OptionValue(args, i);
        else if (arg == "--tempo")
            settings.tempo = IntegerOption(arg, OptionValue(args, i), kMinTempo, kMaxTempo);
        else if (arg == "--bar-length")
            settings.barLength = IntegerOption(arg, OptionValue(args, i), kMinBarLength, kMaxBarLength);
        else if (arg == "--instrument")
            settings.instrument = IntegerOption(arg, OptionValue(args, i), 0, 127);
        else if (arg == "--seconds")
            settings.seconds = SecondsOption(OptionValue(args, i));
        else if (arg == "--picking")
            settings.picking = true;
        else if (arg == "--no-bass")
            settings.playBass = false;
        else if (arg.size() > 1 && arg.front() == '-')
            throw UsageError("render: unknown option '" + std::string(arg) + "'");
        else if (!songPath.empty())
            throw UsageError("render: unexpected argument '" + std::string(arg) + "'");
        else
            songPath = arg;
    }
    if (songPath.empty())
        throw UsageError("render: missing FILE");
    if (midiPath.empty())
        throw UsageError("render: missing -o OUT.mid");

    const std::string text = ReadSongText(songPath);
    const RenderedSong song = RenderSong(text, settings);
    for (const std::string& warning : song.warnings)
        std::fprintf(stderr, "fretwise-tool: warning: %s\n", warning.c_str());
    if (song.chordCount == 0) {
        std::fprintf(stderr, "fretwise-tool: %s has no chords; nothing rendered\n",
                     std::string(songPath).c_str());
        return 1;
    }

    const std::vector<TimedMidiMessage> sounding = WithNoteOffs(song.noteOns, song.endMs);
    WriteFile(midiPath, StandardMidiFile(sounding, song.endMs, song.intervalMs, settings.instrument));
    if (!wavPath.empty()) {
        std::vector<platform::SynthEvent> events;
        events.reserve(sounding.size() + 1);
        events.push_back({0, 0xC0u | static_cast<std::uint32_t>(settings.instrument) << 8});
        for (const TimedMidiMessage& m : sounding)
            events.push_back({m.timeMs, m.message});
        const std::string error = platform::RenderWav(events, song.endMs, wavPath);
        if (!error.empty())
            throw UsageError(error);
    }
    return 0;
}

} // namespace

extern const Command kRenderCommand{
    "render",
    "usage: fretwise-tool render FILE -o OUT.mid [--wav OUT.wav] [--tempo N] [--bar-length N] [--picking]\n"
    "                            [--no-bass] [--instrument N] [--seconds S]\n"
    "Plays the song through the rhythm player, from its first chord until every chord has played once\n"
    "(or for S seconds), with the song's tempo, chord length, capo and patterns unless given here\n"
    "(tempo 25 to 250, bar length 1 to 32 steps, instrument 0 to 127, default 25). Writes a Standard\n"
    "MIDI File and, with --wav, a 44.1 kHz stereo WAV file through the software synthesizer. A song\n"
    "without chords renders nothing (exit 1).\n",
    RunRender};

} // namespace fw::tool
