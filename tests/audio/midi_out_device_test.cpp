/*
 * Checks how CMidiOutDevice opens, refuses and closes ports, with the built-in synthesizer as the
 * port that can play. Each test that opens a port first writes the synthesizer's settings and only
 * then makes the device. Notes go through ShortMsg, whose result tells whether the device took
 * them, and one test reads the WAV file back to hear the strum. A port can open for use, for a
 * test that leaves the device closed, or on a thread of its own whose outcome waits to be
 * collected.
 */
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

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace fw {
namespace {

using namespace std::chrono_literals;

class MidiOutDeviceTest : public testing::Test
{
protected:
    // The built-in synthesizer writes what it plays into a WAV file.
    void UseFileDriver()
    {
        // The first test shows "auto" written when no driver is set; with these in place
        // beforehand, a device finds the file driver instead.
        SetRegistryString(kSynthKey, CMidiOutDevice::kAudioDriverSetting, "file");
        SetRegistryString(kSynthKey, CMidiOutDevice::kAudioFileSetting, WavPath());
    }
    std::string WavPath() const { return (env.Root() / "device.wav").string(); }

    test::TestEnvironment env;
};

TEST_F(MidiOutDeviceTest, OneDeviceAtATimeOnTheLastPortWithTheSynthesizerDefaultsWritten)
{
    {
        CMidiOutDevice device;
        // The first device is still alive here, which is what makes the second throw. The inner
        // braces end its life, so that the one made below succeeds.
        EXPECT_THROW(CMidiOutDevice second, std::logic_error);
        // Ports count from 0: with three of them the index is 2.
        EXPECT_EQ(device.DeviceIndex(), platform::MidiOutGetNumDevs() - 1);
        EXPECT_FALSE(device.IsOpen());
        EXPECT_FALSE(device.ShortMsg(0x90, 60, 127));
    }
    CMidiOutDevice again;
    std::string value;
    ASSERT_TRUE(GetRegistryString(kSynthKey, CMidiOutDevice::kAudioDriverSetting, value));
    EXPECT_EQ(value, "auto");
    ASSERT_TRUE(GetRegistryString(kSynthKey, CMidiOutDevice::kSoundFontSetting, value));
    EXPECT_EQ(value, "/usr/share/sounds/sf2/default-GM.sf2");
    EXPECT_FALSE(GetRegistryString(kSynthKey, CMidiOutDevice::kAudioFileSetting, value));
    // Nothing of the synthesizer lies in the product key, which the configuration file writes.
    EXPECT_FALSE(GetRegistryString(kProductKey, CMidiOutDevice::kAudioDriverSetting, value));
    EXPECT_FALSE(GetRegistryString(kProductKey, CMidiOutDevice::kSoundFontSetting, value));
}

TEST_F(MidiOutDeviceTest, OnlySynthesizersOpen)
{
    UseFileDriver();
    CMidiOutDevice device;
    // The synthesizer is the last port, so synth + 1 equals the number of ports and names none.
    const int synth = device.DeviceIndex();
    struct Case
    {
        int port;
        bool opens;
    };
    // The one port that opens comes last, so the refused ones are tried on a device that has not
    // been open yet.
    for (const Case& c : {Case{platform::kMidiMapper, false}, Case{synth + 1, false}, Case{synth, true}}) {
        device.SetDeviceIndex(c.port);
        EXPECT_EQ(device.Open(), c.opens) << c.port;
        EXPECT_EQ(device.IsOpen(), c.opens);
        EXPECT_EQ(device.ShortMsg(0x90, 60, 100), c.opens);
    }
    // The mapper's test open succeeds, yet the device stays closed to messages.
    EXPECT_TRUE(device.OpenPortHandle(platform::kMidiMapper));
    // The loop left the synthesizer open, so this also shows that the test open ended that use of
    // the device.
    EXPECT_FALSE(device.IsOpen());
    EXPECT_FALSE(device.ShortMsg(0x90, 60, 100));
    EXPECT_FALSE(device.OpenPortHandle(synth + 1));
}

TEST_F(MidiOutDeviceTest, ASynthesizerWithoutItsSoundFontStaysClosed)
{
    UseFileDriver();
    // A path set beforehand is kept, so the device does not fall back on the default font.
    SetRegistryString(kSynthKey, CMidiOutDevice::kSoundFontSetting, (env.Root() / "none.sf2").string());
    CMidiOutDevice device;
    EXPECT_FALSE(device.Open());
    EXPECT_FALSE(device.OpenPortHandle(device.DeviceIndex()));
    EXPECT_FALSE(device.ShortMsg(0x90, 60, 100));
}

TEST_F(MidiOutDeviceTest, OpeningStrumsTheCurrentChordAndClosingSilencesTheDevice)
{
    UseFileDriver();
    SongAnalysis song = ScanSong("G\r\n");
    CChordShape chord;
    ChordPlayback playback;
    platform::TimerCaps caps;
    ASSERT_EQ(platform::GetTimerCaps(caps), 0);
    CPlayerTimer timer;
    {
        CMidiOutDevice device;
        CRhythmPlayer player(chord, playback, timer, device);
        CSongChords chords(song, chord, playback, player.Lock());
        player.SetView(&chords, false);
        device.SetPlayer(&player);
        const auto opened = std::chrono::steady_clock::now();
        ASSERT_TRUE(device.Open());
        const double openSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
        // Gives the strum time to reach the file before Close ends the sound.
        std::this_thread::sleep_for(600ms);
        device.Close();
        EXPECT_FALSE(device.ShortMsg(0x90, 60, 100));
        player.Close();
        // The test strum sounds right after the port opened, at once on every string of G.
        const auto wav = test::ReadWavFile(WavPath());
        ASSERT_TRUE(wav);
        EXPECT_GT(wav->Peak(0, wav->FrameAt(0.1)), 3000) << "opened in " << openSeconds << " s";
    }
}

// The port opened on a thread of its own: its outcome waits until it is taken, and a device
// closed meanwhile (or going away) gives the open up.
TEST_F(MidiOutDeviceTest, APortOpenedInTheBackgroundIsTakenWhenAskedForOrGivenUp)
{
    UseFileDriver();
    // The good font goes first because the missing one stays in the settings for the rest of the
    // test.
    for (const bool font : {true, false}) {
        SCOPED_TRACE(font ? "font" : "missing font");
        if (!font)
            SetRegistryString(kSynthKey, CMidiOutDevice::kSoundFontSetting,
                              (env.Root() / "none.sf2").string());
        CMidiOutDevice device;
        // Atomic because the callback may run on the opening thread.
        std::atomic<int> finished{0};
        device.BeginOpenPortHandle(device.DeviceIndex(), [&] { ++finished; });
        EXPECT_TRUE(device.OpeningInBackground());
        EXPECT_FALSE(device.ShortMsg(0x90, 60, 100));
        EXPECT_EQ(device.FinishBackgroundOpen(), font);
        EXPECT_EQ(finished.load(), 1);
        EXPECT_FALSE(device.OpeningInBackground());
        EXPECT_FALSE(device.IsOpen()) << "a test open only";
        EXPECT_EQ(device.Open(), font);
        EXPECT_EQ(device.ShortMsg(0x90, 60, 100), font);

        // Given up: by Close, by another open, by the device's end.
        device.BeginOpenPortHandle(device.DeviceIndex(), {});
        device.Close();
        EXPECT_FALSE(device.OpeningInBackground());
        // Close dropped the open and its outcome, so there is none to take, even with the good
        // font.
        EXPECT_FALSE(device.FinishBackgroundOpen());
        device.BeginOpenPortHandle(device.DeviceIndex(), {});
        EXPECT_EQ(device.OpenPortHandle(device.DeviceIndex()), font);
        EXPECT_FALSE(device.OpeningInBackground());
        // Left pending on purpose: the device goes out of scope without anyone having taken the
        // outcome.
        device.BeginOpenPortHandle(device.DeviceIndex(), {});
    }
}

// The first use finishes an open still under way, through whoever began it; without one there is
// nothing to do.
TEST_F(MidiOutDeviceTest, TheFirstUseFinishesABackgroundOpen)
{
    UseFileDriver();
    CMidiOutDevice device;
    int prepared = 0;
    device.SetBeforeUse([&] {
        ++prepared;
        // Takes the outcome before opening, since a new open would give up the pending one.
        device.FinishBackgroundOpen();
        device.Open();
    });
    device.PrepareForUse();
    EXPECT_EQ(prepared, 0);
    device.BeginOpenPortHandle(device.DeviceIndex(), {});
    device.PrepareForUse();
    EXPECT_EQ(prepared, 1);
    EXPECT_TRUE(device.IsOpen());
    // The callback collected the pending open, so this call finds nothing to do.
    device.PrepareForUse();
    EXPECT_EQ(prepared, 1);
}

} // namespace
} // namespace fw
