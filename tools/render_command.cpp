// fretwise-tool render: a song's accompaniment, as the rhythm player plays it, into a MIDI file
// and optionally a WAV file.
#include "audio/midi_file.h"
#include "audio/rhythm_player.h"
#include "audio/song_render.h"
#include "command.h"
#include "option_values.h"
#include "platform/replacement_file.h"
#include "platform/synth_renderer.h"
#include "song_input.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace fw::tool {
namespace {

// Bytes gathered before they go to a file.
constexpr std::size_t kWriteChunk = 1 << 16;

double SecondsOption(std::string_view value)
{
    double seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // Written as !(seconds > 0) so that "nan", which from_chars accepts, is refused too; "inf"
    // fails the upper limit. Exponents are allowed: "1e3" gives 1000.
    if (error != std::errc() || end != value.data() + value.size() || !(seconds > 0) ||
        seconds > kMaxRenderSeconds)
        throw UsageError("--seconds must be a number above 0 and at most 86400, not '" + std::string(value) +
                         "'");
    return seconds;
}

// Whether two output paths name one file, so that the second would replace the first.
bool SameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path pa = platform::FinalTarget(a), pb = platform::FinalTarget(b);
    // For two existing files the file system decides, so links to one file count as the same.
    if (fs::exists(pa, ec) && fs::exists(pb, ec))
        return fs::equivalent(pa, pb, ec);
    // Otherwise only the spelling can be compared: in /tmp, "a.mid" and "x/../a.mid" both become
    // /tmp/a.mid.
    return fs::absolute(pa, ec).lexically_normal() == fs::absolute(pb, ec).lexically_normal();
}

[[noreturn]] void CannotWrite(const platform::ReplacementFile& file, int err)
{
    throw Failure("render: cannot write " + file.Target().string() + ": " + std::strerror(err));
}

// One of the output files, written beside its target and put in its place at the end.
class Output
{
public:
    explicit Output(const std::string& path) : m_file(path) {}

    // Open and Commit throw at once, while Write and WriteAt only remember the error, because
    // Write also runs inside the synthesizer's callback, which reports failure by returning false.
    void Open()
    {
        if (int err = m_file.Open())
            CannotWrite(m_file, err);
    }
    // False, remembering why, when the bytes could not be written.
    bool Write(std::string_view bytes)
    {
        // The first error sticks: later calls write nothing and keep returning false, so a caller
        // may ignore the result and ask ThrowIfFailed at the end.
        if (m_error == 0)
            m_error = m_file.Write(bytes);
        if (m_error == 0)
            m_written += bytes.size();
        return m_error == 0;
    }
    void WriteAt(std::uint64_t offset, std::string_view bytes)
    {
        if (m_error == 0)
            m_error = m_file.WriteAt(offset, bytes);
    }
    std::uint64_t Written() const { return m_written; }
    void ThrowIfFailed() const
    {
        if (m_error != 0)
            CannotWrite(m_file, m_error);
    }
    void Commit()
    {
        // Keeps an incomplete file from replacing the target, even if the caller did not check.
        ThrowIfFailed();
        if (int err = m_file.Commit())
            CannotWrite(m_file, err);
    }

private:
    platform::ReplacementFile m_file;
    // Counts bytes appended by Write; WriteAt overwrites earlier ones and leaves it alone.
    std::uint64_t m_written = 0;
    int m_error = 0;
};

// Checks the arguments, loads the song, tests its length, opens the WAV file and then the MIDI
// file, sends one stream of messages to both and commits them last. An error thrown before the
// commits leaves both targets as they were.
int RunRender(Args args)
{
    std::string_view songPath;
    std::string midiPath;
    std::string wavPath;
    RenderSettings settings;
    // A lone "-" is too short to be an option and becomes the song path; a repeated option
    // replaces its earlier value.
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
    if (midiPath == "-" || wavPath == "-")
        throw UsageError(
            "render: the MIDI and WAV files are written to files only; name them for -o and --wav");
    if (!wavPath.empty() && SameFile(midiPath, wavPath))
        throw UsageError("render: -o and --wav name the same file");

    const std::string text = ReadSongText(songPath);
    CSongRenderer song(text, settings);
    // Printed before the chord test, so that warnings show even when nothing is rendered.
    for (const std::string& warning : song.Warnings())
        std::fprintf(stderr, "fretwise-tool: warning: %s\n", warning.c_str());
    if (song.ChordCount() == 0) {
        std::fprintf(stderr, "fretwise-tool: %s has no chords; nothing rendered\n",
                     std::string(songPath).c_str());
        return kExitFailure;
    }
    // Everything that can refuse the work does so before any file is touched.
    const std::int64_t endMs = song.EndMs();
    // Rounded up for the messages only: 86400001 ms is reported as 86401, not as a length within
    // the limit. The test itself uses the milliseconds.
    const auto seconds = static_cast<long long>(std::ceil(static_cast<double>(endMs) / 1000.0));
    if (static_cast<double>(endMs) > kMaxRenderSeconds * 1000.0)
        throw Failure("render: every chord once plays for " + std::to_string(seconds) +
                      " seconds, longer than 86400; --seconds S renders the first S seconds");
    if (!wavPath.empty() && !platform::FitsInWav(endMs))
        throw Failure(
            "render: " + std::to_string(seconds) + " seconds are too long for a WAV file (at most " +
            std::to_string(platform::MaxWavSeconds() - 1) + "); --seconds S renders the first S seconds");

    Output midi(midiPath);
    std::optional<Output> wav;
    // Declared after wav and so destroyed before it, because the callback given to Start refers to
    // wav.
    platform::WavRenderer synth;
    if (!wavPath.empty()) {
        wav.emplace(wavPath);
        wav->Open();
        const std::string error = synth.Start(endMs, [&](const char* data, std::size_t size) {
            return wav->Write(std::string_view(data, size));
        });
        // A failed write inside the callback is the underlying cause, so the file's error is
        // reported ahead of the synthesizer's.
        if (!error.empty()) {
            wav->ThrowIfFailed();
            throw Failure("render: " + error);
        }
        // A MIDI program change on the first channel at time 0: status 0xC0 in the low byte, the
        // instrument in the next, so 25 gives 0x19C0. The MIDI file gets its instrument through
        // track.Begin.
        synth.Play({0, 0xC0u | static_cast<std::uint32_t>(settings.instrument) << 8});
    }
    midi.Open();

    MidiTrackWriter track(song.IntervalMs());
    std::string pending = MidiFileHead(track.TicksPerQuarter(), 0); // the length is known at the end
    track.Begin(settings.instrument, pending);
    NoteOffInserter noteOffs;
    std::vector<TimedMidiMessage> sounding;
    // Empties sounding into the track and, when a WAV file is wanted, the synthesizer; false means
    // that one of them failed. Bytes collect in pending until 65536 or more are there, which keeps
    // file writes few.
    auto send = [&] {
        for (const TimedMidiMessage& m : sounding) {
            track.Add(m, pending);
            if (wav && !synth.Play({m.timeMs, m.message}))
                return false;
        }
        sounding.clear();
        if (pending.size() >= kWriteChunk) {
            if (!midi.Write(pending))
                return false;
            pending.clear();
        }
        return true;
    };
    // Messages pass through noteOffs first, which puts what is to be sent into sounding.
    song.Play([&](const TimedMidiMessage& m) {
        noteOffs.Add(m, sounding);
        return send();
    });
    // Whatever End adds still has to go through send before track.End closes the track.
    noteOffs.End(endMs, sounding);
    // After a failed MIDI write this send fails too, since pending was not cleared and Write keeps
    // returning false. The error itself is thrown further down.
    if (send()) {
        track.End(endMs, pending);
        midi.Write(pending);
        // The track's last bytes must be written before they are counted. After a failed write the
        // unsigned subtraction may wrap, but WriteAt then does nothing.
        const std::uint64_t trackBytes = midi.Written() - kMidiFileHeadBytes;
        // Fills in the length that MidiFileHead was given as 0.
        midi.WriteAt(kMidiTrackLengthOffset, MidiTrackLength(static_cast<std::uint32_t>(trackBytes)));
        if (wav)
            synth.Finish();
    }
    // Both files are whole before either takes its place.
    midi.ThrowIfFailed();
    if (wav)
        wav->ThrowIfFailed();
    midi.Commit();
    if (wav)
        wav->Commit();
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
    "MIDI File and, with --wav, a 44.1 kHz stereo WAV file through the software synthesizer. Both are\n"
    "written beside their targets and replace them only when both are complete. A song without\n"
    "chords renders nothing, and a song longer than a day (or too long for a WAV file) is refused\n"
    "before anything is written: exit 1, as for a file that cannot be read or written.\n",
    RunRender};

} // namespace fw::tool
