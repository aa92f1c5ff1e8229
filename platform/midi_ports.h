#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The system's MIDI output ports: the ALSA sequencer's ports that accept events (none when the
// machine has no sequencer), and last in the list one port of our own, the built-in synthesizer:
// FluidSynth with a General MIDI sound font, playing through the machine's audio output.
//
// Every function returns 0 on success or an errno value: ENODEV for a port number that is not in
// the list, EBADF for a handle that is not open, EIO for a port that could not be opened or
// refused a message. Short messages may be sent from any thread; opening and closing a port
// while another thread sends on that same handle is not allowed.
namespace fw::platform {

// The technology of a port, as the player's device tells synthesizers from plain MIDI ports.
inline constexpr int MOD_MIDIPORT = 1;  // a plain MIDI port: hardware, or a software through-port
inline constexpr int MOD_SYNTH = 2;     // a synthesizer
inline constexpr int MOD_SQSYNTH = 3;   // a square-wave synthesizer
inline constexpr int MOD_FMSYNTH = 4;   // an FM synthesizer
inline constexpr int MOD_MAPPER = 5;    // the MIDI mapper
inline constexpr int MOD_WAVETABLE = 6; // a wavetable port
inline constexpr int MOD_SWSYNTH = 7;   // a software synthesizer

// The port number that addresses the MIDI mapper. The mapper opens and drops every message.
inline constexpr int kMidiMapper = -1;

// The product name of the built-in synthesizer's port.
inline constexpr const char* kBuiltInSynthName = "Built-in Synthesizer (FluidSynth)";

struct MidiOutCaps
{
    std::string productName;
    int technology = 0;
};

// An open port; 0 is none.
using MidiOutHandle = unsigned;

// The number of output ports: the sequencer's writable ports, then the built-in synthesizer.
int MidiOutGetNumDevs();
// The name and technology of a port (0 .. count - 1, or kMidiMapper).
int MidiOutGetDevCaps(int port, MidiOutCaps& caps);
// Opens a port; `handle` is 0 on failure.
int MidiOutOpen(MidiOutHandle& handle, int port);
// One short message: status in bits 0-7, data in bits 8-15 and 16-23. Status 0xFF resets the
// port's synthesizer (the system reset).
int MidiOutShortMsg(MidiOutHandle handle, std::uint32_t message);
// The port's volume: left in the low 16 bits, right in the high 16 bits, 0xFFFF full. Only the
// built-in synthesizer has one (its gain); the sequencer's ports give ENOTSUP.
int MidiOutGetVolume(MidiOutHandle handle, std::uint32_t& volume);
int MidiOutSetVolume(MidiOutHandle handle, std::uint32_t volume);
// Closes the port. The notes it still sounds are ended, so nothing keeps sounding after the
// program has let the port go.
int MidiOutClose(MidiOutHandle handle);

// How the built-in synthesizer plays: its audio output, FluidSynth's driver name ("pipewire",
// "pulseaudio", "alsa", "jack", "file"), or "auto" for the first of those four that opens; the
// WAV file the "file" driver writes; and the sound font. Used by the next open.
struct BuiltInSynthSettings
{
    std::string audioDriver = "auto";
    std::string audioFile = "fretwise.wav";
    std::string soundFont = "/usr/share/sounds/sf2/default-GM.sf2";
};
void SetBuiltInSynthSettings(const BuiltInSynthSettings& settings);

// The libraries behind the ports (FluidSynth, the ALSA library, the JACK client FluidSynth tries)
// report what they try and what fails, such as every audio output that does not open, on standard
// error. From the first call on, their messages go to `handler` instead, one text per message,
// from whichever thread the library reports on; with an empty handler they are dropped. Standard
// error is left to the program's own failures.
using LibraryMessageHandler = std::function<void(const std::string& message)>;
// Why the last MidiOutOpen that failed did (which port, and for the built-in synthesizer the
// sound font it could not load or the audio outputs it tried); empty after one that worked.
std::string MidiOutLastOpenFailure();

void SetLibraryMessageHandler(LibraryMessageHandler handler);

// The technology of a sequencer port from its type bits (SND_SEQ_PORT_TYPE_...): a synthesizer
// port is a synthesizer, a software or application one a software synthesizer; every other
// port, such as "Midi Through" or a hardware interface, is a plain MIDI port.
int TechnologyOfSequencerPort(unsigned portType);

} // namespace fw::platform
