/*
 * Hands short MIDI messages to one system port and manages that port's handle and volume. The
 * constructor passes on the synthesizer settings and picks a port; Open checks and opens it, saves
 * its volume and sends the first messages, and Close undoes this. Two atomics carry the state: the
 * handle says what has to be closed, while the open flag decides whether ShortMsg sends, so a port
 * can be held open and still be silent.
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
    // The exchange tests and sets the flag in one step. When it throws, the destructor does not
    // run, so the flag stays set for the device that already exists.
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
    // With three ports this gives index 2; with none it gives -1, the value for no port.
    m_deviceIndex = platform::MidiOutGetNumDevs() - 1;
}

CMidiOutDevice::~CMidiOutDevice()
{
    Close();
    g_deviceExists = false;
}

bool CMidiOutDevice::Open()
{
    Close();
    platform::MidiOutCaps caps;
    if (platform::MidiOutGetDevCaps(m_deviceIndex, caps) != 0 || !IsSynthesizer(caps.technology))
        return false;
    platform::MidiOutHandle handle = 0;
    if (platform::MidiOutOpen(handle, m_deviceIndex) != 0)
        return false;
    m_handle = handle;
    // This has to be set before the messages below, because ShortMsg drops everything while it is
    // false.
    m_open = true;
    ReadVolume();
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
    // The open flag stays false here, yet Close still releases this port because it goes by the
    // handle.
    m_handle = handle;
    ReadVolume();
    return true;
}

void CMidiOutDevice::ReadVolume()
{
    // A failed read leaves the flag false, so Close does not write back a volume that was never
    // obtained.
    m_volumeSaved = platform::MidiOutGetVolume(m_handle, m_savedVolume) == 0;
}

void CMidiOutDevice::Close()
{
    // Messages stop before the handle goes; failures of the port are of no use here.
    m_open = false;
    // Taking the handle and leaving 0 in one step makes a repeated Close return early. The volume
    // is restored while the handle is still open.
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
    // The status goes into the lowest byte: status 0xC0 with data 25 (0x19) and 0 gives 0x0019C0.
    // The masks keep a larger value from spilling into its neighbour.
    const std::uint32_t message = (static_cast<std::uint32_t>(status) & 0xFF) |
                                  (static_cast<std::uint32_t>(data1) & 0xFF) << 8 |
                                  (static_cast<std::uint32_t>(data2) & 0xFF) << 16;
    return platform::MidiOutShortMsg(m_handle, message) == 0;
}

void CMidiOutDevice::ShortMsg(std::uint32_t message)
{
    // Unpacks the bytes for the other overload, so both share its open check: 0x7F3090 becomes
    // 0x90, 0x30 and 0x7F.
    ShortMsg(static_cast<int>(message & 0xFF), static_cast<int>(message >> 8 & 0xFF),
             static_cast<int>(message >> 16 & 0xFF));
}

} // namespace fw
