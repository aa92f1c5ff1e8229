#include "audio/wav_reader.h"
#include "platform/midi_ports.h"
#include "platform/test_environment.h"

#include <alsa/asoundlib.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fw::platform {
namespace {

TEST(MidiPorts, SequencerPortTypesMapToTechnologies)
{
    struct Case
    {
        unsigned type;
        int technology;
    };
    const Case cases[] = {
        // "Midi Through": generic, software, a port: a plain MIDI port that stays closed.
        {SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SOFTWARE | SND_SEQ_PORT_TYPE_PORT, MOD_MIDIPORT},
        // A USB interface.
        {SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_PORT, MOD_MIDIPORT},
        {SND_SEQ_PORT_TYPE_APPLICATION, MOD_MIDIPORT},
        {0, MOD_MIDIPORT},
        // A sound card's synthesizer.
        {SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_SYNTHESIZER, MOD_SYNTH},
        // Software synthesizers of other programs.
        {SND_SEQ_PORT_TYPE_MIDI_GM | SND_SEQ_PORT_TYPE_SYNTHESIZER | SND_SEQ_PORT_TYPE_APPLICATION,
         MOD_SWSYNTH},
        {SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_SOFTWARE, MOD_SWSYNTH},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TechnologyOfSequencerPort(c.type), c.technology) << std::hex << c.type;
}

TEST(MidiPorts, TheBuiltInSynthesizerIsTheLastPortAndTheMapperTakesEverything)
{
    const int count = MidiOutGetNumDevs();
    ASSERT_GE(count, 1);
    MidiOutCaps caps;
    ASSERT_EQ(MidiOutGetDevCaps(count - 1, caps), 0);
    EXPECT_EQ(caps.productName, kBuiltInSynthName);
    EXPECT_EQ(caps.technology, MOD_SWSYNTH);
    EXPECT_EQ(MidiOutGetDevCaps(count, caps), ENODEV);
    EXPECT_EQ(MidiOutGetDevCaps(-2, caps), ENODEV);
    ASSERT_EQ(MidiOutGetDevCaps(kMidiMapper, caps), 0);
    EXPECT_EQ(caps.technology, MOD_MAPPER);

    MidiOutHandle handle = 99;
    EXPECT_EQ(MidiOutOpen(handle, count), ENODEV);
    EXPECT_EQ(handle, 0u);
    ASSERT_EQ(MidiOutOpen(handle, kMidiMapper), 0);
    EXPECT_EQ(MidiOutShortMsg(handle, 0x7F3C90), 0);
    std::uint32_t volume = 0;
    EXPECT_EQ(MidiOutGetVolume(handle, volume), ENOTSUP);
    EXPECT_EQ(MidiOutClose(handle), 0);
    EXPECT_EQ(MidiOutShortMsg(handle, 0x7F3C90), EBADF);
    EXPECT_EQ(MidiOutClose(handle), EBADF);
}

TEST(MidiPorts, TheBuiltInSynthesizerPlaysIntoAWavFileAtItsVolume)
{
    test::TestEnvironment env;
    const std::string wavPath = (env.Root() / "synth.wav").string();
    const int synth = MidiOutGetNumDevs() - 1;

    // An audio output or a sound font that cannot be had: the port does not open.
    for (const BuiltInSynthSettings& broken :
         {BuiltInSynthSettings{"no-such-driver", wavPath, "/usr/share/sounds/sf2/default-GM.sf2"},
          BuiltInSynthSettings{"file", wavPath, (env.Root() / "missing.sf2").string()}}) {
        SetBuiltInSynthSettings(broken);
        MidiOutHandle handle = 0;
        EXPECT_EQ(MidiOutOpen(handle, synth), EIO) << broken.audioDriver << " " << broken.soundFont;
    }

    SetBuiltInSynthSettings({"file", wavPath, "/usr/share/sounds/sf2/default-GM.sf2"});
    MidiOutHandle handle = 0;
    ASSERT_EQ(MidiOutOpen(handle, synth), 0);
    std::uint32_t volume = 0;
    ASSERT_EQ(MidiOutGetVolume(handle, volume), 0);
    EXPECT_EQ(volume, 0xFFFFFFFFu);
    EXPECT_EQ(MidiOutShortMsg(handle, 0xFF), 0);     // system reset
    EXPECT_EQ(MidiOutShortMsg(handle, 0x0019C0), 0); // steel-string guitar
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A chord from two threads at once, as the player's tick and the Strum button may send.
    std::thread other([handle] {
        for (int note : {52, 56, 59})
            MidiOutShortMsg(handle, 0x90u | static_cast<unsigned>(note) << 8 | 127u << 16);
    });
    for (int note : {40, 47, 64})
        EXPECT_EQ(MidiOutShortMsg(handle, 0x90u | static_cast<unsigned>(note) << 8 | 127u << 16), 0);
    other.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Half the volume for the second strike, and it stays for the next opening.
    ASSERT_EQ(MidiOutSetVolume(handle, 0x7FFF7FFF), 0);
    for (int note : {40, 47, 64})
        MidiOutShortMsg(handle, 0x90u | static_cast<unsigned>(note) << 8 | 127u << 16);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(MidiOutClose(handle), 0);

    const auto wav = test::ReadWavFile(wavPath);
    ASSERT_TRUE(wav);
    EXPECT_GE(wav->Seconds(), 1.2);
    const double firstStrike = 0.3;
    // Silence before the first note, sound after it, and the second strike at half the gain.
    EXPECT_LT(wav->Peak(0, wav->FrameAt(firstStrike - 0.05)), 50);
    const int loud = wav->Peak(wav->FrameAt(firstStrike), wav->FrameAt(firstStrike + 0.4));
    const int soft = wav->Peak(wav->FrameAt(firstStrike + 0.55), wav->FrameAt(firstStrike + 0.95));
    EXPECT_GT(loud, 3000);
    EXPECT_GT(soft, loud / 4);
    EXPECT_LT(soft, loud * 3 / 4);

    ASSERT_EQ(MidiOutOpen(handle, synth), 0);
    EXPECT_EQ(MidiOutGetVolume(handle, volume), 0);
    EXPECT_EQ(volume, 0x7FFF7FFFu);
    EXPECT_EQ(MidiOutSetVolume(handle, 0xFFFFFFFF), 0);
    EXPECT_EQ(MidiOutClose(handle), 0);
}

// What the sound libraries say while the ports are listed and the synthesizer tries its audio
// outputs (those that do not open among them) goes to the handler, none of it to standard error.
TEST(MidiPorts, TheSoundLibrariesSpeakToTheHandlerNotToStandardError)
{
    test::TestEnvironment env;
    std::mutex mutex;
    std::vector<std::string> messages;
    SetLibraryMessageHandler([&](const std::string& message) {
        std::lock_guard lock(mutex);
        messages.push_back(message);
    });

    const std::string errPath = (env.Root() / "stderr.txt").string();
    std::fflush(stderr);
    const int savedErr = ::dup(2);
    const int file = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    ::close(file);
    const int synth = MidiOutGetNumDevs() - 1;
    for (const char* driver : {"auto", "no-such-driver"}) {
        SetBuiltInSynthSettings(
            {driver, (env.Root() / "synth.wav").string(), "/usr/share/sounds/sf2/default-GM.sf2"});
        MidiOutHandle handle = 0;
        if (MidiOutOpen(handle, synth) == 0)
            MidiOutClose(handle);
    }
    std::fflush(stderr);
    ::dup2(savedErr, 2);
    ::close(savedErr);
    SetLibraryMessageHandler({});

    std::ostringstream err;
    err << std::ifstream(errPath).rdbuf();
    EXPECT_EQ(err.str(), "");
    std::lock_guard lock(mutex);
    bool told = false;
    for (const std::string& message : messages)
        told = told || (message.find("fluidsynth: error:") == 0 &&
                        message.find("no-such-driver") != std::string::npos);
    EXPECT_TRUE(told) << messages.size() << " messages";
}

} // namespace
} // namespace fw::platform
