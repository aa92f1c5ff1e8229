/*
 * Checks the rendering of songs to MIDI and WAV, mostly by running the tool through RunTool in a
 * scratch folder and reading its files back. What the notes should be is worked out separately
 * with the chord code: ScanSong, then SelectFirstChord and SelectNextChord moving one CChordShape
 * along the song. Two tests skip the tool and call the renderer directly, CSongRenderer for the
 * step times and RenderSong for tunings. Others look at refusals, failed writes and warnings,
 * comparing the folder before and after where old files must survive.
 */
#include "audio/song_render.h"
#include "diagram/chord_playback.h"
#include "diagram/chord_selection.h"
#include "diagram/chord_shape.h"
#include "engine/song_analysis.h"
#include "midi_reader.h"
#include "tool_run.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace fw {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::RunTool;

const fs::path kFixtures = fs::path(FW_FIXTURES_DIR) / "render";

// Compared by all three fields, so lists of notes match only in the same order; the stream
// operator below lets a failed check print them.
struct Note
{
    std::int64_t tick;
    int note;
    int velocity;
    bool operator==(const Note&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Note& n)
{
    return out << "{" << n.tick << ", " << n.note << ", " << n.velocity << "}";
}

// A note-on with velocity 0 means note-off in MIDI and is left out. The mask drops the channel
// from the status.
std::vector<Note> NoteOns(const test::MidiFileContents& file)
{
    std::vector<Note> notes;
    for (const auto& e : file.events)
        if ((e.status & 0xF0) == 0x90 && e.data2 > 0)
            notes.push_back({e.tick, e.data1, e.data2});
    return notes;
}

// What the player must have played of rock.crd: strum pattern X/3/ repeated, the bass on every
// step, chords Am, C/G (three units), F, G7 of 16 steps a unit, 150 ms a step at tempo 100.
std::vector<Note> ExpectedRock()
{
    SongAnalysis song = ScanSong(ReadFileBytes(kFixtures / "rock.crd"));
    CChordShape shape;
    ChordPlayback playback;
    // Set before the first chord is selected, so that its shape is computed with them; they must
    // agree with what the renderer uses or the string notes differ.
    shape.SetVariationIndex(3);
    shape.SetStretchIndex(1);
    std::vector<Note> notes;
    // Counts on through the chord changes, so times and pattern places do not start again with a
    // chord.
    std::int64_t step = 0;
    SelectFirstChord(song, shape, playback);
    for (std::size_t chord = 0; chord < song.chords.size(); ++chord) {
        for (int k = 0; k < 16 * playback.duration; ++k, ++step) {
            // Steps run from 1 to 16: the song's 17th step gives 16 % 16 + 1 = 1 again. Steps 3,
            // 7, 11 and 15 are the softer ones at 85.
            const int s = static_cast<int>(step % 16) + 1;
            const int velocity = s % 4 == 3 ? 85 : 127;
            // The bass goes in before the strings because the lists are compared in order.
            notes.push_back({step * 150, shape.BassNote() + 36, velocity});
            if (s % 2 == 1)
                for (int n : shape.StringNotes())
                    notes.push_back({step * 150, n + 48, velocity});
        }
        SelectNextChord(song, shape, playback);
    }
    return notes;
}

TEST(RenderTool, MidiFileReadsBackWithEveryNoteAtItsStep)
{
    const fs::path scratch = test::ScratchFolder("render-midi");
    const auto result = RunTool(
        {"render", (kFixtures / "rock.crd").string(), "-o", (scratch / "rock.mid").string()}, scratch);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
    const auto file = test::ReadMidiFile(ReadFileBytes(scratch / "rock.mid"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->format, 0);
    EXPECT_EQ(file->tracks, 1);
    EXPECT_EQ(file->division, 600); // one tick a millisecond: a quarter is four 150 ms steps

    ASSERT_GE(file->events.size(), 2u);
    EXPECT_EQ(file->events[0].status, 0xFF);
    EXPECT_EQ(file->events[0].data1, 0x51);
    EXPECT_EQ(file->events[0].metaData, std::string("\x09\x27\xC0", 3)); // 600000 microseconds
    EXPECT_EQ(file->events[1].status, 0xC0);
    EXPECT_EQ(file->events[1].data1, 25);

    EXPECT_EQ(NoteOns(*file), ExpectedRock());

    // Every note is off before it is struck again, and all are off at the end of the last step.
    std::set<int> sounding;
    std::int64_t lastTick = -1;
    for (const auto& e : file->events) {
        const int kind = e.status & 0xF0;
        if (kind == 0x90 && e.data2 > 0) {
            // A note struck on successive strikes needs its off in between, and at the same tick
            // the off has to come first.
            EXPECT_FALSE(sounding.count(e.data1)) << "note " << e.data1 << " struck again at " << e.tick;
            sounding.insert(e.data1);
        } else if (kind == 0x80 || kind == 0x90) {
            EXPECT_TRUE(sounding.count(e.data1));
            sounding.erase(e.data1);
        }
        lastTick = e.tick;
    }
    EXPECT_TRUE(sounding.empty());
    EXPECT_EQ(file->events.back().data1, 0x2F);
    // Am, C/G, F and G7 take 1 + 3 + 1 + 1 units of 16 steps, 96 in all, so the file ends at 14400
    // ms.
    EXPECT_EQ(lastTick, 96 * 150);
}

struct Wav
{
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;
};

// Walks the chunks after the 12-byte RIFF header and keeps the format and the samples; other
// chunks are passed over. Returns nothing when the header is wrong or a chunk claims more bytes
// than are left.
std::optional<Wav> ReadWav(const std::string& bytes)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    // Copied out because a value may lie at an address unfit for a direct read; the bytes are
    // taken in the machine's own order, which must be little-endian as in the file.
    auto u32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto u16 = [&](std::size_t at) {
        std::uint16_t v;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    Wav wav;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = u32(at + 4);
        const std::size_t body = at + 8;
        if (body + size > bytes.size())
            return std::nullopt;
        if (id == "fmt ") {
            wav.channels = u16(body + 2);
            wav.rate = static_cast<int>(u32(body + 4));
            wav.bits = u16(body + 14);
        } else if (id == "data") {
            wav.samples.resize(size / 2);
            std::memcpy(wav.samples.data(), bytes.data() + body, wav.samples.size() * 2);
        }
        // Chunks are padded to an even length: one of 5 bytes is followed by a pad byte, so the
        // next starts 6 further on.
        at = body + size + (size & 1);
    }
    return wav;
}

double Rms(const Wav& wav, double fromSeconds, double toSeconds)
{
    const auto from = static_cast<std::size_t>(fromSeconds * wav.rate) * 2;
    const auto to = std::min(wav.samples.size(), static_cast<std::size_t>(toSeconds * wav.rate) * 2);
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(wav.samples[i]) * wav.samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

TEST(RenderTool, WavIsLoudAtTheStrikesAndQuietInTheRests)
{
    // Tempo 60: 250 ms steps; the one strike of each bar is step 9, at 2 s for C and 6 s for G.
    const fs::path scratch = test::ScratchFolder("render-wav");
    // Without --no-bass the bass would sound on every step and fill the rests measured below.
    const auto result =
        RunTool({"render", (kFixtures / "sparse.crd").string(), "-o", (scratch / "s.mid").string(), "--wav",
                 (scratch / "s.wav").string(), "--no-bass"},
                scratch);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto wav = ReadWav(ReadFileBytes(scratch / "s.wav"));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->rate, 44100);
    EXPECT_EQ(wav->bits, 16);
    const double length = double(wav->samples.size()) / 2 / wav->rate;
    EXPECT_GE(length, 8.0); // two bars of 16 steps, then the strings ring out
    EXPECT_LT(length, 10.0);

    const double firstStrike = Rms(*wav, 2.0, 2.2);
    const double secondStrike = Rms(*wav, 6.0, 6.2);
    EXPECT_LT(Rms(*wav, 0.0, 1.95), 50); // nothing before the first strike
    EXPECT_GT(firstStrike, 1000);
    EXPECT_GT(secondStrike, 1000);
    EXPECT_LT(Rms(*wav, 5.7, 5.95), secondStrike / 5); // C has faded when G is struck
    EXPECT_LT(Rms(*wav, 8.3, 9.0), 50);                // all notes off at the end
}

TEST(RenderTool, OptionsOverrideTheSong)
{
    const fs::path scratch = test::ScratchFolder("render-options");
    const auto result =
        RunTool({"render", (kFixtures / "rock.crd").string(), "-o", (scratch / "o.mid").string(), "--tempo",
                 "120", "--bar-length", "4", "--picking", "--instrument", "0", "--seconds", "2"},
                scratch);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto file = test::ReadMidiFile(ReadFileBytes(scratch / "o.mid"));
    ASSERT_TRUE(file);
    // Four steps to the quarter at tempo 120 make 125 ms a step and 500 ticks, still one a
    // millisecond.
    EXPECT_EQ(file->division, 500);
    EXPECT_EQ(file->events[1].data1, 0);
    // Two seconds hold 16 steps: with 4 steps a unit, Am's 4 and C/G's 12 just fill them.
    EXPECT_EQ(file->events.back().tick, 2000);
    // Picking with the Preset1 rows: step 1 plucks the low and the high E string, no bass.
    SongAnalysis song = ScanSong(ReadFileBytes(kFixtures / "rock.crd"));
    CChordShape shape;
    ChordPlayback playback;
    shape.SetVariationIndex(3);
    shape.SetStretchIndex(1);
    SelectFirstChord(song, shape, playback);
    const auto notes = NoteOns(*file);
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0], (Note{0, shape.StringNotes()[0] + 48, 127}));
    EXPECT_EQ(notes[1], (Note{0, shape.StringNotes()[5] + 48, 127}));
    for (const Note& n : notes)
        EXPECT_LT(n.tick, 2000);
    // Four steps of Am, then C/G for twelve: the chord changes on the fifth step (step 5 picks string 1).
    SelectNextChord(song, shape, playback);
    // The shape has moved on to C/G. Steps 1 to 4 start at 0, 125, 250 and 375 ms, the fifth at
    // 500.
    EXPECT_TRUE(std::count(notes.begin(), notes.end(), Note{4 * 125, shape.StringNotes()[1] + 48, 127}));
}

TEST(RenderTool, RefusedInputs)
{
    const fs::path scratch = test::ScratchFolder("render-refused");
    const std::string rock = (kFixtures / "rock.crd").string();
    const std::string out = (scratch / "x.mid").string();
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Status 2 marks a command line that is refused. The path with an extra "." in it shows that
    // the two outputs are compared as files and not by their spelling.
    const Case cases[] = {
        {{"render", rock, "-o", out, "--tempo", "300"}, 2, "--tempo must be a whole number from 25 to 250"},
        {{"render", rock, "-o", out, "--tempo", "24"}, 2, "--tempo"},
        {{"render", rock, "-o", out, "--bar-length", "0"},
         2,
         "--bar-length must be a whole number from 1 to 32"},
        {{"render", rock, "-o", out, "--bar-length", "33"}, 2, "--bar-length"},
        {{"render", rock, "-o", out, "--instrument", "128"}, 2, "--instrument"},
        {{"render", rock, "-o", out, "--seconds", "0"}, 2, "--seconds"},
        {{"render", rock, "-o", out, "--tempo"}, 2, "--tempo needs a value"},
        {{"render", rock}, 2, "missing -o"},
        {{"render", "-o", out}, 2, "missing FILE"},
        {{"render", rock, "-o", out, "--loud"}, 2, "unknown option '--loud'"},
        {{"render", rock, "-o", "-"}, 2, "written to files only"},
        {{"render", rock, "-o", out, "--wav", "-"}, 2, "written to files only"},
        {{"render", rock, "-o", out, "--wav", out}, 2, "-o and --wav name the same file"},
        {{"render", rock, "-o", out, "--wav", (scratch / "." / "x.mid").string()},
         2,
         "-o and --wav name the same file"},
        // Failures to read or write exit 1.
        {{"render", (scratch / "absent.crd").string(), "-o", out}, 1, "cannot open"},
        {{"render", rock, "-o", (scratch / "no-folder" / "x.mid").string()}, 1, "cannot write"},
    };
    for (const Case& c : cases) {
        std::string command;
        for (const auto& a : c.args)
            command += a + " ";
        const test::ToolResult result = RunTool(c.args, scratch);
        EXPECT_EQ(result.status, c.status) << command;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << command << "\n" << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << command;
        EXPECT_FALSE(fs::exists(out)) << command;
        EXPECT_FALSE(fs::exists(scratch / "-")) << command;
    }
}

// Every file in the folder, with its bytes.
std::map<std::string, std::string> FolderContents(const fs::path& folder)
{
    // Keyed by name, so that two snapshots compare equal whatever order the folder lists its files
    // in. stderr.txt is left out, so it may change from run to run without upsetting the
    // comparison.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "stderr.txt")
            files[entry.path().filename().string()] = ReadFileBytes(entry.path());
    return files;
}

// A write that fails midway (a full disk; here a file size limit, with its signal ignored so that
// the write fails with EFBIG) leaves the user's old files as they were and no temporary files.
TEST(RenderTool, AFailedWriteLeavesTheOldFilesWhole)
{
    const fs::path scratch = test::ScratchFolder("render-full");
    const std::string rock = (kFixtures / "rock.crd").string();
    const std::string mid = (scratch / "song.mid").string();
    const std::string wav = (scratch / "song.wav").string();
    std::ofstream(mid) << "the old MIDI file";
    std::ofstream(wav) << "the old WAV file";
    const auto before = FolderContents(scratch);
    // At most a few hundred kilobytes per file (ulimit counts 512- or 1024-byte blocks).
    const std::string limit = "trap '' XFSZ; ulimit -f 400;";
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
    };
    // The limit is 204800 or 409600 bytes. rock.crd lasts 14.4 s, which takes about 2.5 million
    // bytes as 16-bit stereo at 44100 Hz, while its MIDI file is far smaller and needs an hour of
    // notes to go over.
    const Case cases[] = {
        {"the MIDI file does not fit", {"render", rock, "-o", mid, "--seconds", "3600"}},
        {"the MIDI file fits, the WAV file does not", {"render", rock, "-o", mid, "--wav", wav}},
    };
    for (const Case& c : cases) {
        const test::ToolResult result = RunTool(c.args, scratch, limit);
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_NE(result.err.find("render: cannot write "), std::string::npos) << c.what << result.err;
        EXPECT_NE(result.err.find("File too large"), std::string::npos) << c.what << result.err;
        // In the second case the MIDI file could have been written, yet the old one must stay: the
        // outputs are replaced together or not at all.
        EXPECT_EQ(FolderContents(scratch), before) << c.what;
    }
    // Without the limit both are replaced.
    const test::ToolResult result = RunTool({"render", rock, "-o", mid, "--wav", wav}, scratch);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(test::ReadMidiFile(ReadFileBytes(mid)));
    EXPECT_EQ(ReadFileBytes(wav).substr(0, 4), "RIFF");
    // Just the two outputs, with no temporary file left beside them.
    EXPECT_EQ(FolderContents(scratch).size(), 2u);
}

TEST(RenderTool, ASongTooLongIsRefusedBeforeAnythingIsWritten)
{
    const fs::path scratch = test::ScratchFolder("render-long");
    const std::string mid = (scratch / "song.mid").string();
    std::ofstream(mid) << "the old MIDI file";
    // Tempo 25 and bars of 32 steps: 19.2 s a chord unit.
    auto song = [&](const char* name, int units) {
        // C alone is one unit and each dot adds one, so units - 1 dots follow it.
        std::ofstream(scratch / name)
            << "Tempo: 25\r\nChordLength: 32\r\nC" << std::string(units - 1, '.') << "\r\n";
        return (scratch / name).string();
    };
    // A step lasts 60000 / 25 / 4 = 600 ms. 4500 units would be exactly 86400 s, the longest
    // allowed, so 4501 is the first count over it.
    const std::string day = song("day.crd", 4501);    // 86419 s
    const std::string hours = song("hours.crd", 701); // 13459 s, beyond a WAV file's 12173 s
    const auto before = FolderContents(scratch);
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    // The messages round up to whole seconds: 86419.2 becomes 86420 and 13459.2 becomes 13460.
    const Case cases[] = {
        {{"render", day, "-o", mid}, "render: every chord once plays for 86420 seconds, longer than 86400"},
        {{"render", hours, "-o", mid, "--wav", (scratch / "x.wav").string()},
         "render: 13460 seconds are too long for a WAV file (at most 12172)"},
    };
    for (const Case& c : cases) {
        const test::ToolResult result = RunTool(c.args, scratch);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(FolderContents(scratch), before) << c.message;
    }
    // The first hour of the day-long song is there for the asking.
    const test::ToolResult first = RunTool({"render", day, "-o", mid, "--seconds", "3600"}, scratch);
    ASSERT_EQ(first.status, 0) << first.err;
    const auto file = test::ReadMidiFile(ReadFileBytes(mid));
    ASSERT_TRUE(file);
    // The cut falls inside a chord unit: 3600 s are 187.5 units of 19.2 s.
    EXPECT_EQ(file->events.back().tick, 3600000);
}

TEST(RenderTool, ChordsChangeAfterTheirDurationsWhateverTheBarLength)
{
    // Durations 3, 2 and 1 units with dots and slashes; bars of 5 steps at tempo 120 (125 ms).
    const std::string text = "C.. Am/ G\r\n";
    RenderSettings settings;
    settings.barLength = 5;
    settings.tempo = 120;
    CSongRenderer renderer(text, settings);
    EXPECT_EQ(renderer.EndMs(), (3 + 2 + 1) * 5 * 125);
    SongAnalysis song = ScanSong(text);
    CChordShape shape;
    ChordPlayback playback;
    shape.SetVariationIndex(3);
    shape.SetStretchIndex(1);
    std::vector<int> bassAt; // the bass note of every step
    std::vector<std::int64_t> stepTimes;
    ASSERT_TRUE(renderer.Play([&](const TimedMidiMessage& m) {
        // The bass is sent at BassNote() + 36 and the strings at n + 48, so a note under 48 is
        // taken for the bass. The time check keeps one entry a step.
        if ((m.message >> 8 & 0x7F) < 48 && (stepTimes.empty() || stepTimes.back() != m.timeMs)) {
            stepTimes.push_back(m.timeMs);
            bassAt.push_back(static_cast<int>(m.message >> 8 & 0x7F));
        }
        return true;
    }));
    std::vector<int> expected;
    SelectFirstChord(song, shape, playback);
    for (int units : {3, 2, 1}) {
        // C holds for steps 1 to 15, Am for 16 to 25 and G for 26 to 30, so Am's bass first sounds
        // at 1875 ms.
        for (int k = 0; k < units * 5; ++k)
            expected.push_back(shape.BassNote() + 36);
        SelectNextChord(song, shape, playback);
    }
    EXPECT_EQ(bassAt, expected);
    EXPECT_EQ(stepTimes.back(), renderer.EndMs() - 125);
}

// A song's Tuning line tunes the strings the player sounds; a line that names no tuning leaves
// standard tuning, with a warning.
TEST(RenderTool, TheSongsTuningIsPlayed)
{
    struct Case
    {
        std::string text;
        std::set<int> strings; // the MIDI notes of the first strike
        bool warned;
    };
    // An empty set stands for whatever standard tuning gives; the plain D comes before the 4/4
    // line so that it supplies that set. In the first two cases the open strings 38 45 50 54 57 62
    // sound an octave up, the last with 4 frets more: 62 + 12 + 4 = 78.
    const Case cases[] = {
        // Open D fingers D major 0 0 0 0 0 4 at the diagram's start.
        {"Tuning : Open D\r\nD\r\n", {50, 57, 62, 66, 69, 78}, false},
        {"Tuning : D A D F# A D\r\nD\r\n", {50, 57, 62, 66, 69, 78}, false},
        // Standard tuning's D at the fourth variation: 2 0 4 2 3 2.
        {"D\r\n", {}, false},
        {"Tuning : 4/4\r\nD\r\n", {}, true},
    };
    std::set<int> standard;
    for (const Case& c : cases) {
        RenderSettings settings;
        // The bass would otherwise mix into the set of string notes.
        settings.playBass = false;
        const RenderedSong song = RenderSong(c.text, settings);
        std::set<int> first;
        for (const TimedMidiMessage& m : song.noteOns)
            if (m.timeMs == 0 && (m.message & 0xF0) == 0x90)
                first.insert(static_cast<int>(m.message >> 8 & 0x7F));
        if (c.strings.empty()) {
            if (standard.empty())
                standard = first;
            // For the case that supplied the set this compares it with itself; the check after the
            // loop pins its notes.
            EXPECT_EQ(first, standard) << c.text;
        } else {
            EXPECT_EQ(first, c.strings) << c.text;
        }
        EXPECT_EQ(song.warnings.size(), c.warned ? 1u : 0u) << c.text;
    }
    // The strings 40 45 50 55 59 64 an octave up, with the frets 2 0 4 2 3 2 added: 40 + 12 + 2 =
    // 54 for the lowest.
    EXPECT_EQ(standard, (std::set<int>{54, 57, 66, 69, 74, 78}));
}

TEST(RenderTool, SongsWithoutChordsOrWithValuesThePanelRefuses)
{
    const fs::path scratch = test::ScratchFolder("render-song-values");
    const std::string out = (scratch / "x.mid").string();
    {
        std::ofstream(scratch / "empty.crd") << "Tempo: 90\r\nno chords in here\r\n";
        const auto result = RunTool({"render", (scratch / "empty.crd").string(), "-o", out}, scratch);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("has no chords"), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out));
    }
    {
        std::ofstream(scratch / "wild.crd") << "TEMPO: 300\r\nCHORDLENGTH: 40\r\nC G\r\n";
        const auto result = RunTool({"render", (scratch / "wild.crd").string(), "-o", out}, scratch);
        // Out-of-range values in the song only bring warnings, while the same values given as
        // options are refused.
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.err.find("warning: the song's tempo 300 is outside 25 to 250"), std::string::npos);
        EXPECT_NE(result.err.find("warning: the song's chord length 40 is outside 1 to 32"),
                  std::string::npos);
        const auto file = test::ReadMidiFile(ReadFileBytes(out));
        ASSERT_TRUE(file);
        // 60000 / 126 / 4 is about 119.05, which becomes 119 ms a step.
        EXPECT_EQ(file->division, 4 * 119);                // the panel's 126 stays
        EXPECT_EQ(file->events.back().tick, 2 * 16 * 119); // and its 16 steps a chord
    }
}

} // namespace
} // namespace fw
