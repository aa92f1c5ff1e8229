#pragma once

#include "audio/player_interfaces.h"
#include "platform/midi_ports.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace fw {

class CRhythmPlayer;

// The program's one MIDI output port. Open prepares the port's synthesizer (a reset, the current
// instrument and a test strum of the current chord); everything the program sounds goes through
// ShortMsg, which drops every message while the device is closed. No note is ever switched off:
// each one dies away in the instrument. Open and Close run on the GUI thread, with the player
// paused; ShortMsg on either thread.
class CMidiOutDevice : public IMidiOut
{
public:
    // Settings of the built-in synthesizer under kSynthKey, written back with their defaults when
    // not set.
    static constexpr const char* kAudioDriverSetting = "Synth Audio Driver";
    static constexpr const char* kSoundFontSetting = "Synth Sound Font";
    // The WAV file the "file" audio driver writes; read only, no default is written.
    static constexpr const char* kAudioFileSetting = "Synth Audio File";
    // The log entry (at the debug level) of each message of the sound libraries.
    static constexpr const char* kLibraryMessageLogText = "Sound library";

    // The last port of the system's list is the one chosen. A second device while one exists is
    // a programming error: std::logic_error.
    CMidiOutDevice();
    ~CMidiOutDevice() override;
    CMidiOutDevice(const CMidiOutDevice&) = delete;
    CMidiOutDevice& operator=(const CMidiOutDevice&) = delete;

    // The player whose instrument Open chooses and whose current chord it strums.
    void SetPlayer(CRhythmPlayer* player) { m_player = player; }

    // Opens the chosen port when it is a synthesizer of some kind (closing what was open first),
    // then resets it, selects the current instrument and strums the current chord. A plain MIDI
    // port, the mapper, a wavetable port or a port that does not open leave the device closed,
    // silently. Returns whether the device is open.
    bool Open();
    // Puts the port's volume back and closes it; nothing when nothing is open.
    void Close();
    // Sends status, data1, data2 (each cut to 8 bits) as one short message; false, sending
    // nothing, while closed or when the port refuses it.
    bool ShortMsg(int status, int data1, int data2);
    void ShortMsg(std::uint32_t message) override;

    // Opens a port straight into the device's handle (closing what was open) and reads its
    // volume, as a test that it opens; the device stays closed to messages until Open, which
    // takes this handle over when it is the chosen port's. kMidiMapper addresses the mapper.
    // False when it does not open.
    bool OpenPortHandle(int port);

    // OpenPortHandle on a thread of its own, returning at once: the built-in synthesizer loads
    // its sound font, which takes a while. `finished` is called on that thread when the port has
    // opened or failed to. The outcome waits for FinishBackgroundOpen; Close and the device's end
    // wait for the thread and drop it.
    void BeginOpenPortHandle(int port, std::function<void()> finished);
    // From BeginOpenPortHandle until FinishBackgroundOpen or Close.
    bool OpeningInBackground() const;
    // Whether the background open has ended, and whether it opened the port then.
    bool BackgroundOpenEnded() const;
    bool BackgroundOpenSucceeded() const;
    // Waits for the background open to end and takes its outcome into the device, as
    // OpenPortHandle would have: true when the port opened into the handle.
    bool FinishBackgroundOpen();
    // Waits for the background open's thread, leaving its outcome to be taken.
    void WaitForBackgroundOpen();

    // Called before the device is first used on the GUI thread (a player starts, a chord is
    // strummed, an instrument chosen): while an open is under way in the background, the handler
    // of whoever began it finishes it.
    void SetBeforeUse(std::function<void()> handler) { m_beforeUse = std::move(handler); }
    void PrepareForUse();

    bool IsOpen() const { return m_open.load(); }
    // The chosen port in the system's list; -1 for none.
    int DeviceIndex() const { return m_deviceIndex; }
    void SetDeviceIndex(int index) { m_deviceIndex = index; }

private:
    void ReadVolume();

    // An open under way on a thread of its own; the fields below the mutex are the thread's until
    // it has ended.
    struct BackgroundOpen
    {
        std::thread thread;
        int port = -1;
        mutable std::mutex mutex;
        bool done = false;
        platform::MidiOutHandle handle = 0;
        std::uint32_t volume = 0;
        bool volumeRead = false;
    };
    // Closes the background open's handle, when it made one, and forgets it.
    void DropBackgroundOpen();

    std::atomic<platform::MidiOutHandle> m_handle{0};
    int m_handlePort = -2; // the port the handle is open on
    std::uint32_t m_savedVolume = 0;
    bool m_volumeSaved = false;
    std::unique_ptr<BackgroundOpen> m_background;
    std::function<void()> m_beforeUse;
    int m_deviceIndex = -1;
    std::atomic<bool> m_open{false};
    CRhythmPlayer* m_player = nullptr;
};

} // namespace fw
