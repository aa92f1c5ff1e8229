/*
 * Puts FluidSynth and the ALSA sequencer behind one set of calls in which devices are numbers and
 * open ports are handles. The writable sequencer ports come first, the built-in synthesizer takes
 * the next number, and the mapper has a number apart. MidiOutOpen builds the matching OpenPort and
 * stores it in a handle table, through which messages and volume calls reach it until
 * MidiOutClose. Sending locks the table and then, for a sequencer port, the sequencer, so no code
 * may take these two in the opposite order. Messages that the audio libraries print go to one
 * replaceable handler.
 */
#include "platform/midi_ports.h"

#include <alsa/asoundlib.h>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fluidsynth.h>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace fw::platform {
namespace {

// The low and the high 16 bits each hold one side's volume; here both are at their maximum.
constexpr std::uint32_t kFullVolume = 0xFFFFFFFF;
// The synthesizer's gain at full volume: loud enough for one guitar, clear of clipping when a
// whole chord and its bass are struck at full velocity.
constexpr double kFullGain = 0.4;
// A string struck again stops ringing, so a note need not fade for the sound font's whole release
// (about nine seconds for the guitars): 7200 timecents shorter is about 0.15 s. Without this,
// voices pile up to the polyphony limit within seconds of playing.
constexpr float kReleaseOffsetTimecents = -7200;
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;
constexpr std::uint32_t kSystemReset = 0xFF;
// The audio outputs "auto" tries, in this order.
constexpr std::string_view kAutoDrivers[] = {"pipewire", "pulseaudio", "alsa", "jack"};

// A short message packs its bytes from the lowest up: status, first data byte, second data byte.
// 0x00643C90 is status 0x90 (note-on, channel 0), Data1 0x3C = 60 and Data2 0x64 = 100. The mask
// keeps seven bits, so a data byte stays within 0 to 127.
int Data1(std::uint32_t message)
{
    return static_cast<int>(message >> 8 & 0x7F);
}
int Data2(std::uint32_t message)
{
    return static_cast<int>(message >> 16 & 0x7F);
}

// What a handle stands for. The calls return 0 or an errno value, and destroying the object closes
// the port. A kind of port without a volume of its own inherits ENOTSUP and leaves the caller's
// variable untouched.
class OpenPort
{
public:
    virtual ~OpenPort() = default;
    virtual int Send(std::uint32_t message) = 0;
    virtual int GetVolume(std::uint32_t&) { return ENOTSUP; }
    virtual int SetVolume(std::uint32_t) { return ENOTSUP; }
};

// The mapper has no port behind it here: it takes every message and plays none.
class MapperPort : public OpenPort
{
public:
    int Send(std::uint32_t) override { return 0; }
};

// ---------------------------------------------------------------------------------------------
// The libraries' messages

std::mutex g_messageMutex;
// Guarded by g_messageMutex. While it is empty, Report drops the messages.
LibraryMessageHandler g_messageHandler;

void Report(std::string message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    // The handler is copied under the lock and called after its release, so it may log through a
    // library again or replace itself without deadlocking on the mutex.
    LibraryMessageHandler handler;
    {
        std::lock_guard lock(g_messageMutex);
        handler = g_messageHandler;
    }
    if (handler)
        handler(message);
}

// The null checks here and in the two functions below matter because building a std::string from a
// null pointer is undefined.
void ReportFluidSynth(int level, const char* message, void*)
{
    const char* name = level == FLUID_PANIC  ? "panic"
                       : level == FLUID_ERR  ? "error"
                       : level == FLUID_WARN ? "warning"
                       : level == FLUID_INFO ? "info"
                                             : "debug";
    Report(std::string("fluidsynth: ") + name + ": " + (message != nullptr ? message : ""));
}

void ReportAlsa(const char* file, int line, const char* function, int error, const char* format, ...)
{
    // A longer text is cut to 1023 characters; vsnprintf still ends it with a zero.
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::string message = std::string("ALSA lib ") + (file != nullptr ? file : "") + ':' +
                          std::to_string(line) + ":(" + (function != nullptr ? function : "") + ") " + text;
    if (error != 0)
        message += std::string(": ") + snd_strerror(error);
    Report(std::move(message));
}

void ReportJack(const char* message)
{
    Report(std::string("jack: ") + (message != nullptr ? message : ""));
}

// The JACK client library comes with FluidSynth, not with us: it is reached where it is loaded.
void RouteJackMessages()
{
    using SetFunction = void (*)(void (*)(const char*));
    // dlsym gives null for a name that no loaded library exports, so without JACK in the process
    // both are skipped and nothing has to link against it.
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"})
        if (auto set = reinterpret_cast<SetFunction>(::dlsym(RTLD_DEFAULT, name)))
            set(ReportJack);
}

void RouteLibraryMessages()
{
    // The hooks are process-wide and need setting only once: they lead to Report, which looks up
    // the current handler for each message. A later change of handler therefore leaves them alone.
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, ReportFluidSynth, nullptr);
        snd_lib_error_set_handler(ReportAlsa);
        RouteJackMessages();
    });
}

} // namespace

void SetLibraryMessageHandler(LibraryMessageHandler handler)
{
    {
        // The handler is stored before the hooks go in, so the first message they catch already
        // finds it.
        std::lock_guard lock(g_messageMutex);
        g_messageHandler = std::move(handler);
    }
    RouteLibraryMessages();
}

namespace {

// ---------------------------------------------------------------------------------------------
// The ALSA sequencer

struct SequencerPortInfo
{
    int client = 0;
    int port = 0;
    std::string name;
    unsigned type = 0;
};

// The program's one sequencer client, opened on first use. A machine without a sequencer is
// asked once; its ports simply do not exist.
class Sequencer
{
public:
    static Sequencer& Get()
    {
        static Sequencer sequencer;
        return sequencer;
    }

    std::mutex& Mutex() { return m_mutex; }
    // With the mutex held.
    snd_seq_t* Handle()
    {
        // The flag is set before the attempt, so a failure is remembered too: later calls return
        // null at once, and WritablePorts then gives an empty list.
        if (!m_tried) {
            m_tried = true;
            if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0)
                m_seq = nullptr;
            else
                snd_seq_set_client_name(m_seq, "Fretwise");
        }
        return m_seq;
    }

    // The ports other clients offer for writing, in the sequencer's order. With the mutex held.
    std::vector<SequencerPortInfo> WritablePorts()
    {
        std::vector<SequencerPortInfo> ports;
        snd_seq_t* seq = Handle();
        if (seq == nullptr)
            return ports;
        // Our own client is left out below, or the output ports that SequencerPort creates could
        // be listed as devices. The system client offers only the timer and announcements.
        const int self = snd_seq_client_id(seq);
        snd_seq_client_info_t* client;
        snd_seq_port_info_t* port;
        // Memory from alloca is released when the function returns, not at the end of a loop pass,
        // so both records are allocated once, outside the loops.
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&port);
        // The queries look for the next number above the one in the record; starting from -1 makes
        // client 0, and below port 0, the first candidate.
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(seq, client) >= 0) {
            const int id = snd_seq_client_info_get_client(client);
            if (id == SND_SEQ_CLIENT_SYSTEM || id == self)
                continue;
            snd_seq_port_info_set_client(port, id);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(seq, port) >= 0) {
                const unsigned caps = snd_seq_port_info_get_capability(port);
                // Both bits are required: one permits writing, the other permits the subscription
                // that snd_seq_connect_to makes. A port with only the first fails the comparison
                // and is skipped, as is one that forbids others to route it.
                constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
                if ((caps & kWritable) != kWritable || (caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0)
                    continue;
                // The name is copied into a std::string, since it lives in the record that the
                // next query overwrites.
                ports.push_back({id, snd_seq_port_info_get_port(port), snd_seq_port_info_get_name(port),
                                 snd_seq_port_info_get_type(port)});
            }
        }
        return ports;
    }

private:
    Sequencer() = default;
    ~Sequencer()
    {
        if (m_seq != nullptr)
            snd_seq_close(m_seq);
    }

    // Serializes use of the one handle that all SequencerPort objects share. It is not recursive,
    // so code that holds it must call SendLocked, not Send.
    std::mutex m_mutex;
    snd_seq_t* m_seq = nullptr;
    bool m_tried = false;
};

// A connection from a port of our own to another client's port.
class SequencerPort : public OpenPort
{
public:
    // With the sequencer's mutex held; Valid() tells whether the connection was made.
    SequencerPort(Sequencer& sequencer, const SequencerPortInfo& target)
        : m_sequencer(sequencer), m_seq(sequencer.Handle())
    {
        if (m_seq == nullptr)
            return;
        // The port is declared readable because events flow out of it: the other client's port
        // subscribes to it as the source.
        m_port = snd_seq_create_simple_port(m_seq, "Fretwise output",
                                            SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (m_port < 0)
            return;
        // On failure the new port is removed and m_port goes back to -1, which makes Valid() false
        // and keeps the destructor from touching the sequencer.
        if (snd_seq_connect_to(m_seq, m_port, target.client, target.port) < 0) {
            snd_seq_delete_simple_port(m_seq, m_port);
            m_port = -1;
            return;
        }
        m_target = target;
    }

    ~SequencerPort() override
    {
        // This test must come before the lock: MidiOutOpen destroys a failed connection while it
        // still holds the sequencer's mutex, and locking that again would deadlock.
        if (!Valid())
            return;
        // The silencing messages go out before the disconnect, as events reach the target only
        // through the subscription. They are 0x78B0 and 0x7BB0, controllers 120 and 123 with value
        // 0.
        std::lock_guard lock(m_sequencer.Mutex());
        // No note is ever switched off while playing: the last ones would sound on for good on a
        // synthesizer whose instrument does not fade.
        for (int controller : {kAllSoundOff, kAllNotesOff})
            SendLocked(0xB0u | static_cast<std::uint32_t>(controller) << 8);
        snd_seq_disconnect_to(m_seq, m_port, m_target.client, m_target.port);
        snd_seq_delete_simple_port(m_seq, m_port);
    }

    bool Valid() const { return m_port >= 0; }

    int Send(std::uint32_t message) override
    {
        std::lock_guard lock(m_sequencer.Mutex());
        return SendLocked(message);
    }

private:
    // Turns a packed message into a sequencer event; the caller holds the mutex. The low byte must
    // be a status byte. Since 0xFF would lose its low half in the channel mask, reset is compared
    // on the whole byte before the others are sorted by their upper four bits.
    int SendLocked(std::uint32_t message)
    {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_source(&ev, m_port);
        // Addressed to the subscribers of m_port, which is the connection made in the constructor,
        // and marked direct, so that it is delivered at once instead of waiting in a queue.
        snd_seq_ev_set_subs(&ev);
        snd_seq_ev_set_direct(&ev);
        const int channel = static_cast<int>(message & 0x0F);
        switch (message & 0xFF) {
        case kSystemReset:
            ev.type = SND_SEQ_EVENT_RESET;
            break;
        default:
            switch (message & 0xF0) {
            case 0x80:
                snd_seq_ev_set_noteoff(&ev, channel, Data1(message), Data2(message));
                break;
            case 0x90:
                snd_seq_ev_set_noteon(&ev, channel, Data1(message), Data2(message));
                break;
            case 0xA0:
                snd_seq_ev_set_keypress(&ev, channel, Data1(message), Data2(message));
                break;
            case 0xB0:
                snd_seq_ev_set_controller(&ev, channel, Data1(message), Data2(message));
                break;
            case 0xC0:
                snd_seq_ev_set_pgmchange(&ev, channel, Data1(message));
                break;
            case 0xD0:
                snd_seq_ev_set_chanpress(&ev, channel, Data1(message));
                break;
            case 0xE0:
                // The two data bytes form a 14-bit value, 0 to 16383 with its centre at 8192,
                // while ALSA counts from -8192 to 8191. Data2 0x40 with Data1 0 is 8192, which
                // becomes 0, no bend.
                snd_seq_ev_set_pitchbend(&ev, channel, (Data2(message) << 7 | Data1(message)) - 8192);
                break;
            default:
                return 0; // nothing the port would understand
            }
        }
        // Direct output bypasses the client's output buffer, so no drain call is needed.
        return snd_seq_event_output_direct(m_seq, &ev) < 0 ? EIO : 0;
    }

    Sequencer& m_sequencer;
    // Borrowed from the Sequencer, which closes it; this class owns only m_port.
    snd_seq_t* m_seq;
    int m_port = -1;
    SequencerPortInfo m_target;
};

// ---------------------------------------------------------------------------------------------
// The built-in synthesizer

std::mutex g_synthSettingsMutex;
BuiltInSynthSettings g_synthSettings;
// The synthesizer's volume lasts from one opening to the next, as a device's does.
std::atomic<std::uint32_t> g_synthVolume{kFullVolume};

// The synthesizer has a single gain, so the two sides are averaged and their balance is lost.
// 0xFFFFFFFF gives 0.4; 0x0000FFFF, one side only, gives 0.2.
double GainOf(std::uint32_t volume)
{
    const double left = volume & 0xFFFF;
    const double right = volume >> 16;
    return kFullGain * (left + right) / (2.0 * 0xFFFF);
}

std::mutex g_failureMutex;
// Holds the reason of a failed open, read by MidiOutLastOpenFailure; a successful open empties it.
std::string g_lastFailure;

void SetLastFailure(std::string text)
{
    std::lock_guard lock(g_failureMutex);
    g_lastFailure = std::move(text);
}

// Owns a FluidSynth synthesizer with its settings and audio output. The constructor builds them in
// order of dependence and stops at the first failure with m_failure set; the destructor frees
// whatever exists. The audio output comes last, so Valid() need only look at that.
class SynthPort : public OpenPort
{
public:
    explicit SynthPort(const BuiltInSynthSettings& config)
    {
        m_settings = new_fluid_settings();
        if (m_settings == nullptr) {
            m_failure = "the synthesizer could not start";
            return;
        }
        // Only the samples of the instruments chosen are loaded, not the whole font.
        fluid_settings_setint(m_settings, "synth.dynamic-sample-loading", 1);
        // Only FluidSynth's "file" driver uses this name, to write the sound to disk instead of
        // playing it.
        fluid_settings_setstr(m_settings, "audio.file.name", config.audioFile.c_str());
        m_synth = new_fluid_synth(m_settings);
        if (m_synth == nullptr || fluid_synth_sfload(m_synth, config.soundFont.c_str(), 1) == FLUID_FAILED) {
            m_failure = "cannot load the sound font " + config.soundFont;
            return;
        }
        ShortenReleases();
        // Set before an audio output starts, so the first sound already has the volume kept from
        // earlier openings.
        fluid_synth_set_gain(m_synth, static_cast<float>(GainOf(g_synthVolume.load())));
        std::string tried;
        // With "auto" the first driver that opens wins. The names are gathered for the error text:
        // when all fail it reads "tried pipewire, pulseaudio, alsa, jack".
        if (config.audioDriver == "auto") {
            for (std::string_view driver : kAutoDrivers) {
                tried += (tried.empty() ? "" : ", ") + std::string(driver);
                if (StartDriver(std::string(driver)))
                    break;
            }
        } else {
            tried = config.audioDriver;
            StartDriver(config.audioDriver);
        }
        if (m_driver == nullptr)
            m_failure = "no audio output opened (tried " + tried + ")";
    }

    ~SynthPort() override
    {
        // The audio output goes first: it calls into the synthesizer until it is deleted.
        if (m_driver != nullptr)
            delete_fluid_audio_driver(m_driver);
        if (m_synth != nullptr)
            delete_fluid_synth(m_synth);
        if (m_settings != nullptr)
            delete_fluid_settings(m_settings);
    }

    bool Valid() const { return m_driver != nullptr; }
    const std::string& Failure() const { return m_failure; }

    int Send(std::uint32_t message) override
    {
        const int channel = static_cast<int>(message & 0x0F);
        int result = FLUID_OK;
        if ((message & 0xFF) == kSystemReset) {
            result = fluid_synth_system_reset(m_synth);
            ShortenReleases(); // the reset clears the channels' settings
            return result == FLUID_OK ? 0 : EIO;
        }
        switch (message & 0xF0) {
        case 0x80:
            result = fluid_synth_noteoff(m_synth, channel, Data1(message));
            break;
        case 0x90:
            // A note-on with velocity 0 means note-off in MIDI. That is why the return below
            // excuses status 0x90 as well as 0x80, with the effect that a note-on the synthesizer
            // refuses also returns 0.
            result = Data2(message) > 0 ? fluid_synth_noteon(m_synth, channel, Data1(message), Data2(message))
                                        : fluid_synth_noteoff(m_synth, channel, Data1(message));
            break;
        case 0xA0:
            result = fluid_synth_key_pressure(m_synth, channel, Data1(message), Data2(message));
            break;
        case 0xB0:
            result = fluid_synth_cc(m_synth, channel, Data1(message), Data2(message));
            break;
        case 0xC0:
            result = fluid_synth_program_change(m_synth, channel, Data1(message));
            break;
        case 0xD0:
            result = fluid_synth_channel_pressure(m_synth, channel, Data1(message));
            break;
        case 0xE0:
            // FluidSynth takes the 14-bit value as it is, centred at 8192, so nothing is
            // subtracted as for ALSA.
            result = fluid_synth_pitch_bend(m_synth, channel, Data2(message) << 7 | Data1(message));
            break;
        // Other statuses are ignored and count as success, because result still holds FLUID_OK.
        default:
            break;
        }
        // A note-off for a note that is not sounding is no failure of the port.
        return result == FLUID_OK || (message & 0xF0) == 0x80 || (message & 0xF0) == 0x90 ? 0 : EIO;
    }

    int GetVolume(std::uint32_t& volume) override
    {
        volume = g_synthVolume.load();
        return 0;
    }

    int SetVolume(std::uint32_t volume) override
    {
        g_synthVolume.store(volume);
        fluid_synth_set_gain(m_synth, static_cast<float>(GainOf(volume)));
        return 0;
    }

private:
    // The driver is chosen through the settings, which new_fluid_audio_driver reads, so the name
    // has to be set first. A failed attempt leaves m_driver null, ready for the next name.
    bool StartDriver(const std::string& driver)
    {
        fluid_settings_setstr(m_settings, "audio.driver", driver.c_str());
        m_driver = new_fluid_audio_driver(m_settings, m_synth);
        return m_driver != nullptr;
    }

    // The offset is added to the release time of the font on every channel. 1200 timecents are a
    // factor of two, so -7200 divides by 2^6 = 64, and nine seconds become about 0.14. It has to
    // be repeated after a system reset.
    void ShortenReleases()
    {
        for (int channel = 0; channel < fluid_synth_count_midi_channels(m_synth); ++channel)
            fluid_synth_set_gen(m_synth, channel, GEN_VOLENVRELEASE, kReleaseOffsetTimecents);
    }

    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_audio_driver_t* m_driver = nullptr;
    std::string m_failure;
};

// ---------------------------------------------------------------------------------------------
// The open handles

std::mutex g_handlesMutex;
// Owns the open ports. Calls through a handle keep g_handlesMutex until the port has answered, so
// MidiOutClose cannot destroy a port in the middle of a message.
std::map<MidiOutHandle, std::unique_ptr<OpenPort>> g_handles;
MidiOutHandle g_lastHandle = 0;

} // namespace

// Only a port that declares itself a synthesizer counts as one; the software bits then choose the
// kind. Synthesizer plus application gives MOD_SWSYNTH, synthesizer alone MOD_SYNTH, and generic
// MIDI plus application remains MOD_MIDIPORT.
int TechnologyOfSequencerPort(unsigned portType)
{
    const bool software = (portType & (SND_SEQ_PORT_TYPE_SOFTWARE | SND_SEQ_PORT_TYPE_APPLICATION)) != 0;
    if ((portType & (SND_SEQ_PORT_TYPE_SYNTHESIZER | SND_SEQ_PORT_TYPE_SYNTH)) != 0)
        return software ? MOD_SWSYNTH : MOD_SYNTH;
    return MOD_MIDIPORT;
}

void SetBuiltInSynthSettings(const BuiltInSynthSettings& settings)
{
    // Affects the next opening only, as MidiOutOpen hands the synthesizer a copy.
    std::lock_guard lock(g_synthSettingsMutex);
    g_synthSettings = settings;
}

int MidiOutGetNumDevs()
{
    Sequencer& sequencer = Sequencer::Get();
    std::lock_guard lock(sequencer.Mutex());
    // The extra one is the built-in synthesizer, counted whether or not it could be opened; the
    // mapper is not counted.
    return static_cast<int>(sequencer.WritablePorts().size()) + 1;
}

int MidiOutGetDevCaps(int port, MidiOutCaps& caps)
{
    // The mapper is compared before the range test, so its number works whatever its sign.
    if (port == kMidiMapper) {
        caps = {"MIDI Mapper", MOD_MAPPER};
        return 0;
    }
    if (port < 0)
        return ENODEV;
    Sequencer& sequencer = Sequencer::Get();
    std::lock_guard lock(sequencer.Mutex());
    // The list is read afresh on each call, so numbers shift as clients come and go. With two
    // sequencer ports the synthesizer is device 2; when one disappears it becomes device 1.
    const std::vector<SequencerPortInfo> ports = sequencer.WritablePorts();
    const auto index = static_cast<std::size_t>(port);
    if (index < ports.size()) {
        caps = {ports[index].name, TechnologyOfSequencerPort(ports[index].type)};
        return 0;
    }
    if (index == ports.size()) {
        caps = {kBuiltInSynthName, MOD_SWSYNTH};
        return 0;
    }
    return ENODEV;
}

int MidiOutOpen(MidiOutHandle& handle, int port)
{
    // Cleared first, so that after any failure the caller holds 0, which is never given out as a
    // handle.
    handle = 0;
    std::unique_ptr<OpenPort> opened;
    if (port == kMidiMapper) {
        opened = std::make_unique<MapperPort>();
    } else if (port < 0) {
        return ENODEV;
    } else {
        Sequencer& sequencer = Sequencer::Get();
        // The lock spans both listing and connecting, so the index refers to the list just read.
        // It ends with this block, before g_handlesMutex is taken, which keeps to the order that
        // sending uses.
        std::unique_lock lock(sequencer.Mutex());
        const std::vector<SequencerPortInfo> ports = sequencer.WritablePorts();
        const auto index = static_cast<std::size_t>(port);
        if (index < ports.size()) {
            auto connection = std::make_unique<SequencerPort>(sequencer, ports[index]);
            if (!connection->Valid()) {
                SetLastFailure(ports[index].name + ": the port cannot be connected to");
                return EIO;
            }
            opened = std::move(connection);
        } else if (index == ports.size()) {
            lock.unlock(); // loading the sound font takes a while
            BuiltInSynthSettings settings;
            {
                std::lock_guard settingsLock(g_synthSettingsMutex);
                settings = g_synthSettings;
            }
            auto synth = std::make_unique<SynthPort>(settings);
            if (!synth->Valid()) {
                SetLastFailure(std::string(kBuiltInSynthName) + ": " + synth->Failure());
                return EIO;
            }
            opened = std::move(synth);
        } else {
            SetLastFailure("no MIDI output port " + std::to_string(port));
            return ENODEV;
        }
    }
    SetLastFailure({});
    std::lock_guard lock(g_handlesMutex);
    // Counting up keeps a closed handle from soon meaning another port: using it gives EBADF. If
    // the counter wraps to 0, it is advanced once more.
    handle = ++g_lastHandle == 0 ? ++g_lastHandle : g_lastHandle;
    g_handles.emplace(handle, std::move(opened));
    return 0;
}

std::string MidiOutLastOpenFailure()
{
    std::lock_guard lock(g_failureMutex);
    return g_lastFailure;
}

int MidiOutShortMsg(MidiOutHandle handle, std::uint32_t message)
{
    std::lock_guard lock(g_handlesMutex);
    const auto found = g_handles.find(handle);
    return found == g_handles.end() ? EBADF : found->second->Send(message);
}

int MidiOutGetVolume(MidiOutHandle handle, std::uint32_t& volume)
{
    std::lock_guard lock(g_handlesMutex);
    const auto found = g_handles.find(handle);
    return found == g_handles.end() ? EBADF : found->second->GetVolume(volume);
}

int MidiOutSetVolume(MidiOutHandle handle, std::uint32_t volume)
{
    std::lock_guard lock(g_handlesMutex);
    const auto found = g_handles.find(handle);
    return found == g_handles.end() ? EBADF : found->second->SetVolume(volume);
}

int MidiOutClose(MidiOutHandle handle)
{
    // The port is moved out of the table under the lock and destroyed after it. From the erase on,
    // other threads get EBADF for this handle, while their calls on other ports need not wait for
    // the shutdown.
    std::unique_ptr<OpenPort> port;
    {
        std::lock_guard lock(g_handlesMutex);
        const auto found = g_handles.find(handle);
        if (found == g_handles.end())
            return EBADF;
        port = std::move(found->second);
        g_handles.erase(found);
    }
    port.reset(); // outside the table's lock: stopping the audio output takes a moment
    return 0;
}

} // namespace fw::platform
