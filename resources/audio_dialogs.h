#pragma once

#include "platform/window/dialog_template.h"

// The audio windows' resources: dialog template 143 (the audio control panel) and 152 (the MIDI
// device choice), with their control ids.
namespace fw::res {

const platform::DialogTemplate& AudioControlPanelDialog();
const platform::DialogTemplate& MidiDeviceDialog();

// The audio control panel.
inline constexpr int IDC_STOP = 1001;
inline constexpr int IDC_STRUM = 1031;
inline constexpr int IDC_TEMPO = 1032;
inline constexpr int IDC_TEMPO_MINUS = 1033;
inline constexpr int IDC_TEMPO_PLUS = 1034;
// The tempo slider and the two radio buttons: the window layer has no trackbar or radio-button
// kind, so the template gives their places as labels and the panel puts the controls there.
inline constexpr int IDC_TEMPO_SLIDER = 1035;
inline constexpr int IDC_RESET = 1036;
inline constexpr int IDC_PLAY = 1037;
inline constexpr int IDC_NEXT_CHORD = 1038;
inline constexpr int IDC_STEP_FIRST = 1039; // step 1; step n is IDC_STEP_FIRST + n - 1
inline constexpr int IDC_STEP_LAST = 1054;  // step 16
inline constexpr int IDC_EVERY_BAR = 1056;
inline constexpr int IDC_PREVIOUS_CHORD = 1057;
inline constexpr int IDC_STRUM_PATTERN = 1058;
inline constexpr int IDC_DEFINE_STRUM = 1059;
inline constexpr int IDC_DEFINE_TEMPO = 1060;
inline constexpr int IDC_BAR_LENGTH = 1061;
inline constexpr int IDC_DEFINE_BAR_LENGTH = 1062;
inline constexpr int IDC_INSTRUMENT = 1063;
inline constexpr int IDC_PICK_PATTERN = 1064;
inline constexpr int IDC_DEFINE_PICK = 1065; // hidden
inline constexpr int IDC_ADD_PICK = 1066;    // hidden
inline constexpr int IDC_ADD_STRUM = 1067;
inline constexpr int IDC_STRUMMING = 1069;
inline constexpr int IDC_PICKING = 1070;
inline constexpr int IDC_PLAY_BASS = 1071;

// The MIDI device window.
inline constexpr int IDC_MIDI_DEVICES = 1072;

} // namespace fw::res
