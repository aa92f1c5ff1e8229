/*
 * Drives one MIDI output port through a handle that is filled either directly or by an open run on
 * a background thread. A filled handle alone lets no message through: ShortMsg looks at m_open,
 * which Open sets once the handle is there and Close clears before giving the handle up. The
 * background thread writes its result only into its BackgroundOpen record, and
 * FinishBackgroundOpen joins the thread before moving that result into the device's own fields.
 */
#include "midi_out_device.h"

#include "audio/rhythm_player.h"
#include "support/log.h"
#include "support/settings_store.h"

#include <stdexcept>

namespace fw {
namespace {

constexpr int kSystemReset = 0xFF;
constexpr int kProgramChange = 0xC0;
constexpr int kTestStrumVelocity = 127;

std::atomic<bool> g_deviceExists{false};

bool IsSynthesizer(int technology)
{
    return technology == platform::MOD_SYNTH || technology == platform::MOD_SQSYNTH ||
           technology == platform::MOD_FMSYNTH || technology == platform::MOD_SWSYNTH;
}

// A setting's text, or its default, which is then written back.
std::string SettingOrDefault(const char* name, const std::string& fallback)
{
    std::string value;
    if (GetRegistryString(kSynthKey, name, value))
        return value;
    SetRegistryString(kSynthKey, name, fallback);
    return fallback;
}

} // namespace

CMidiOutDevice::CMidiOutDevice()
{
    // The exchange tests and sets the flag in one step. A constructor that throws runs no
    // destructor, so a refused second device leaves the first one's flag set.
    if (g_deviceExists.exchange(true))
        throw std::logic_error("there is one MIDI output device only");
    // What the sound libraries try at every start (each audio output that does not open) is detail
    // for the log, not the terminal's business.
    platform::SetLibraryMessageHandler([](const std::string& message) {
        AddLogEntry(kProgramLogFile, kLogDebug, kLibraryMessageLogText, message);
    });
    platform::BuiltInSynthSettings synth;
    synth.audioDriver = SettingOrDefault(kAudioDriverSetting, synth.audioDriver);
    synth.soundFont = SettingOrDefault(kSoundFontSetting, synth.soundFont);
    std::string file;
    if (GetRegistryString(kSynthKey, kAudioFileSetting, file))
        synth.audioFile = file;
    platform::SetBuiltInSynthSettings(synth);
    // With no ports this gives -1, the index that stands for none.
    m_deviceIndex = platform::MidiOutGetNumDevs() - 1;
}

CMidiOutDevice::~CMidiOutDevice()
{
    Close();
    g_deviceExists = false;
}

bool CMidiOutDevice::Open()
{
    platform::MidiOutCaps caps;
    const bool synthesizer =
        platform::MidiOutGetDevCaps(m_deviceIndex, caps) == 0 && IsSynthesizer(caps.technology);
    // The handle of a test open of the chosen port is taken over as it is: closed and opened
    // again, the port would come back the same, but the built-in synthesizer would load its sound
    // font a second time.
    const bool testHandle = m_handle != 0 && !m_open && m_handlePort == m_deviceIndex;
    // A device that is already open fails the test above through m_open, so it is closed and
    // opened afresh. An open still under way has left m_handle at 0, and Close waits for it and
    // drops it.
    if (!synthesizer || !testHandle)
        Close();
    if (!synthesizer)
        return false;
    if (m_handle == 0) {
        platform::MidiOutHandle handle = 0;
        if (platform::MidiOutOpen(handle, m_deviceIndex) != 0)
            return false;
        m_handle = handle;
        m_handlePort = m_deviceIndex;
        ReadVolume();
    }
    // Set before the messages below, since ShortMsg drops everything while it is false. The reset
    // goes ahead of the program change because it would undo the instrument.
    m_open = true;
    ShortMsg(kSystemReset, 0, 0);
    ShortMsg(kProgramChange, m_player != nullptr ? m_player->Instrument() : kDefaultInstrument, 0);
    if (m_player != nullptr)
        m_player->Strum(kTestStrumVelocity);
    return true;
}

bool CMidiOutDevice::OpenPortHandle(int port)
{
    Close();
    platform::MidiOutHandle handle = 0;
    if (platform::MidiOutOpen(handle, port) != 0)
        return false;
    m_handle = handle;
    m_handlePort = port;
    ReadVolume();
    return true;
}

void CMidiOutDevice::BeginOpenPortHandle(int port, std::function<void()> finished)
{
    Close();
    m_background = std::make_unique<BackgroundOpen>();
    m_background->port = port;
    // The thread holds a plain pointer to the record, so the record may be freed only after a
    // join; both functions that move it out of m_background wait first. The result is stored and
    // marked done before finished is called, so the outcome is ready for whatever the handler sets
    // off.
    m_background->thread = std::thread([open = m_background.get(), port, finished = std::move(finished)] {
        platform::MidiOutHandle handle = 0;
        std::uint32_t volume = 0;
        bool volumeRead = false;
        if (platform::MidiOutOpen(handle, port) == 0)
            volumeRead = platform::MidiOutGetVolume(handle, volume) == 0;
        {
            std::lock_guard lock(open->mutex);
            open->handle = handle;
            open->volume = volume;
            open->volumeRead = volumeRead;
            open->done = true;
        }
        if (finished)
            finished();
    });
}

bool CMidiOutDevice::OpeningInBackground() const
{
    return m_background != nullptr;
}

bool CMidiOutDevice::BackgroundOpenEnded() const
{
    if (!m_background)
        return false;
    std::lock_guard lock(m_background->mutex);
    return m_background->done;
}

bool CMidiOutDevice::BackgroundOpenSucceeded() const
{
    if (!m_background)
        return false;
    std::lock_guard lock(m_background->mutex);
    return m_background->done && m_background->handle != 0;
}

void CMidiOutDevice::WaitForBackgroundOpen()
{
    // The thread is no longer joinable after the first join, so a second wait returns at once.
    if (m_background && m_background->thread.joinable())
        m_background->thread.join();
}

bool CMidiOutDevice::FinishBackgroundOpen()
{
    if (!m_background)
        return false;
    WaitForBackgroundOpen();
    // The record leaves m_background before Close, which would otherwise drop it and close the
    // very handle to be taken over. After the join nothing else writes to the record, so it is
    // read without its mutex.
    std::unique_ptr<BackgroundOpen> open = std::move(m_background);
    Close();
    if (open->handle == 0)
        return false;
    m_handle = open->handle;
    m_handlePort = open->port;
    m_savedVolume = open->volume;
    m_volumeSaved = open->volumeRead;
    return true;
}

void CMidiOutDevice::DropBackgroundOpen()
{
    if (!m_background)
        return;
    WaitForBackgroundOpen();
    std::unique_ptr<BackgroundOpen> open = std::move(m_background);
    if (open->handle == 0)
        return;
    if (open->volumeRead)
        platform::MidiOutSetVolume(open->handle, open->volume);
    platform::MidiOutClose(open->handle);
}

void CMidiOutDevice::PrepareForUse()
{
    if (OpeningInBackground() && m_beforeUse)
        m_beforeUse();
}

void CMidiOutDevice::ReadVolume()
{
    // A failed read leaves m_volumeSaved false, and Close then does not touch the port's volume.
    m_volumeSaved = platform::MidiOutGetVolume(m_handle, m_savedVolume) == 0;
}

void CMidiOutDevice::Close()
{
    DropBackgroundOpen();
    // Messages stop before the handle goes; failures of the port are of no use here.
    m_open = false;
    m_handlePort = -2;
    const platform::MidiOutHandle handle = m_handle.exchange(0);
    if (handle == 0)
        return;
    if (m_volumeSaved)
        platform::MidiOutSetVolume(handle, m_savedVolume);
    m_volumeSaved = false;
    platform::MidiOutClose(handle);
}

bool CMidiOutDevice::ShortMsg(int status, int data1, int data2)
{
    if (!m_open)
        return false;
    // A program change (0xC0) to instrument 25 packs to 0x19C0: the status in bits 0-7 and 25,
    // which is 0x19, in bits 8-15.
    const std::uint32_t message = (static_cast<std::uint32_t>(status) & 0xFF) |
                                  (static_cast<std::uint32_t>(data1) & 0xFF) << 8 |
                                  (static_cast<std::uint32_t>(data2) & 0xFF) << 16;
    return platform::MidiOutShortMsg(m_handle, message) == 0;
}

void CMidiOutDevice::ShortMsg(std::uint32_t message)
{
    // Goes through the three-argument form for its check of m_open. Bits 24-31 are lost, and a
    // refusal by the port is not reported.
    ShortMsg(static_cast<int>(message & 0xFF), static_cast<int>(message >> 8 & 0xFF),
             static_cast<int>(message >> 16 & 0xFF));
}

} // namespace fw
