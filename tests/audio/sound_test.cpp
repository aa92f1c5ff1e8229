// The program's player through the built-in synthesizer: the real timer thread ticks, the real
// device sends to FluidSynth, whose file driver writes what it plays into a WAV file in real time.
#include "audio/midi_out_device.h"
#include "audio/player_timer.h"
#include "audio/rhythm_player.h"
#include "audio/song_chords.h"
#include "audio/wav_reader.h"
#include "diagram/chord_playback.h"
#include "diagram/chord_shape.h"
#include "engine/song_analysis.h"
#include "platform/test_environment.h"
#include "support/settings_store.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

namespace fw {
namespace {

using Clock = std::chrono::steady_clock;

// Passes every message on to the device and notes when it went.
class TimedOut : public IMidiOut
{
public:
    explicit TimedOut(IMidiOut& device) : m_device(device) {}
    void ShortMsg(std::uint32_t message) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_sent.push_back({Clock::now(), message});
        }
        m_device.ShortMsg(message);
    }
    struct Sent
    {
        Clock::time_point time;
        std::uint32_t message;
    };
    std::vector<Sent> SentMessages()
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }

private:
    IMidiOut& m_device;
    std::mutex m_mutex;
    std::vector<Sent> m_sent;
};

// The loudest sample in each millisecond.
std::vector<int> Envelope(const test::WavSound& wav)
{
    std::vector<int> envelope;
    for (std::size_t ms = 0;; ++ms) {
        const std::size_t to = (ms + 1) * static_cast<std::size_t>(wav.rate) / 1000;
        if (to > wav.Frames())
            return envelope;
        envelope.push_back(wav.Peak(ms * static_cast<std::size_t>(wav.rate) / 1000, to));
    }
}

// Power at a frequency in frames [from, from + length), Hann-windowed, of the first channel.
double PowerAt(const test::WavSound& wav, std::size_t from, std::size_t length, double hz)
{
    double re = 0, im = 0;
    for (std::size_t i = 0; i < length && from + i < wav.Frames(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / length);
        const double x = w * wav.samples[(from + i) * static_cast<std::size_t>(wav.channels)];
        const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / wav.rate;
        re += x * std::cos(phase);
        im += x * std::sin(phase);
    }
    return re * re + im * im;
}

double HzOfNote(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

class SoundTest : public testing::Test
{
protected:
    struct Played
    {
        test::WavSound wav;
        double wavSecondsAtPlay; // where the first tick's grid starts in the WAV
        int interval;            // milliseconds
        std::vector<int> stringNotes;
    };

    // Plays `text` for `steps` ticks; picking or strumming without the bass.
    Played Play(const char* text, bool picking, int steps, int instrument = kDefaultInstrument)
    {
        SetRegistryString(kSynthKey, CMidiOutDevice::kAudioDriverSetting, "file");
        SetRegistryString(kSynthKey, CMidiOutDevice::kAudioFileSetting, WavPath());
        SongAnalysis song = ScanSong(text);
        CChordShape chord;
        ChordPlayback playback;
        CPlayerTimer timer;
        CMidiOutDevice device;
        TimedOut out(device);
        CRhythmPlayer player(chord, playback, timer, out);
        CSongChords chords(song, chord, playback, player.Lock());
        player.SetView(&chords, false);
        player.SetPatternMaps(&song.strumPatterns, &song.pickPatterns);
        EXPECT_TRUE(player.SetTempo(song.tempo));
        player.SetPlayBass(false);
        player.SetPicking(picking);
        player.SetInstrument(instrument);
        player.Rewind(false);
        device.SetPlayer(&player);
        EXPECT_TRUE(device.Open());
        // The test strum of the opening dies away; then one note marks a known moment in the
        // WAV, for the synthesizer's output starts a little after the port opened.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        const Clock::time_point mark = Clock::now();
        out.ShortMsg(NoteOnMessage(72, 127));
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        const Clock::time_point play = Clock::now();
        player.Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(player.Interval() * (steps + 1)));
        player.Stop();
        const int interval = player.Interval();
        std::vector<int> notes;
        for (int n : chord.StringNotes())
            notes.push_back(n);
        player.Close();
        device.Close();

        auto wav = test::ReadWavFile(WavPath());
        EXPECT_TRUE(wav);
        if (!wav)
            return {};
        const std::vector<int> envelope = Envelope(*wav);
        // The mark: the first sharp rise after the test strum.
        std::size_t first = 600;
        auto rises = [&](std::size_t i) {
            const int before = *std::max_element(envelope.begin() + static_cast<std::ptrdiff_t>(i - 40),
                                                 envelope.begin() + static_cast<std::ptrdiff_t>(i - 10));
            return envelope[i] > 4 * before + kRise;
        };
        while (first < envelope.size() && !rises(first))
            ++first;
        const double playInWav =
            static_cast<double>(first) / 1000.0 + std::chrono::duration<double>(play - mark).count();
        return {std::move(*wav), playInWav, interval, notes};
    }

    std::string WavPath() const { return (env.Root() / "played.wav").string(); }

    static constexpr int kLoud = 2000;
    static constexpr int kRise = 300;
    static constexpr int kPizzicato = 45;
    static constexpr int kWoodBlock = 115;
    test::TestEnvironment env;
};

TEST_F(SoundTest, StrummedStepsSoundOnTheGridAndRestsAddNothing)
{
    // Tempo 126: a step every 119 ms; strikes on steps 1, 5, 7 and 13, on a wood block, which dies
    // away within a step, so a rest is silence.
    const Played played =
        Play("Tempo : 126 bpm\r\nStrumT : X///X/X/////X///\r\n[StrumT]\r\nC\r\n", false, 16, kWoodBlock);
    ASSERT_EQ(played.interval, 119);
    const std::vector<int> envelope = Envelope(played.wav);
    const std::string pattern = "X///X/X/////X///";
    for (int step = 1; step <= 16; ++step) {
        const double at = played.wavSecondsAtPlay + step * played.interval / 1000.0;
        const auto ms = static_cast<std::size_t>(std::lround(at * 1000));
        ASSERT_LT(ms + 30, envelope.size());
        // The loudest millisecond before the step, and the first one after it that is clearly louder.
        int before = 0;
        for (std::size_t i = ms - 20; i < ms - 6; ++i)
            before = std::max(before, envelope[i]);
        // A strike: within 10 ms the sound grows to twice what it was. Its onset is where it
        // first rose clear of what it was.
        std::optional<int> onset;
        for (std::size_t i = ms - 6; i <= ms + 6 && !onset; ++i) {
            const int top = *std::max_element(envelope.begin() + static_cast<std::ptrdiff_t>(i),
                                              envelope.begin() + static_cast<std::ptrdiff_t>(i + 10));
            if (envelope[i] > before + kRise && top > std::max(2 * before, kLoud))
                onset = static_cast<int>(i) - static_cast<int>(ms);
        }
        if (pattern[static_cast<std::size_t>(step - 1)] == 'X') {
            ASSERT_TRUE(onset) << "step " << step << " struck nothing";
            EXPECT_LE(std::abs(*onset), 5) << "step " << step;
        } else {
            EXPECT_FALSE(onset) << "step " << step << " rests, yet something struck";
        }
    }
}

// Each picked step sounds one string: the power rises at that string's pitch and not at the
// pitches of the chord's other strings (those that are not its harmonics).
TEST_F(SoundTest, PickingSoundsSingleStrings)
{
    // Pizzicato strings: pitched like the guitar, but short, so each pluck stands on its own.
    const Played played = Play("Tempo : 60 bpm\r\nC\r\n", true, 16, kPizzicato);
    ASSERT_EQ(played.interval, 250);
    const PickRows& rows = PickRowsOfName("Preset1");
    // 150 ms windows tell apart pitches a whole tone apart.
    const std::size_t window = played.wav.FrameAt(0.15);
    int checked = 0;
    for (int step = 1; step <= 16; ++step) {
        std::vector<int> picked;
        for (int string = 0; string < 6; ++string)
            if (rows[string][static_cast<std::size_t>(step - 1)] == 'X' && played.stringNotes[string] >= 0)
                picked.push_back(string);
        if (picked.size() != 1)
            continue;
        const double at = played.wavSecondsAtPlay + step * played.interval / 1000.0;
        const std::size_t after = played.wav.FrameAt(at + 0.005);
        const std::size_t before = played.wav.FrameAt(at - 0.155);
        // How much louder a pitch is after the step than before it.
        auto gain = [&](int note) {
            const double hz = HzOfNote(note + 48);
            return PowerAt(played.wav, after, window, hz) - PowerAt(played.wav, before, window, hz);
        };
        const int string = picked.front();
        const int own = played.stringNotes[string];
        const double ownGain = gain(own);
        EXPECT_GT(ownGain, 0) << "step " << step << " string " << string;
        for (int other = 0; other < 6; ++other) {
            const int note = played.stringNotes[other];
            const int above = note - own;
            // The picked string's own overtones (octaves, the twelfth, two octaves, ...) are its sound.
            if (other == string || note < 0 || above == 0 || above == 12 || above == 19 || above == 24 ||
                above == 28 || above == 31)
                continue;
            EXPECT_LT(gain(note), ownGain / 4) << "step " << step << " string " << string << " and " << other;
        }
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

} // namespace
} // namespace fw
