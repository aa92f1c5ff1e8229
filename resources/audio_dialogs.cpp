/*
 * Describes two windows, the audio control panel and the MIDI device choice, as plain data: an id,
 * a caption, a font, a size and a list of placed controls. Each function builds its template on
 * the first call, keeps it in a static local and returns a reference to that same constant object
 * from then on. Nothing here opens a window or answers a button; the control ids are what code
 * working with the dialog has to go by.
 */
#include "audio_dialogs.h"

#include "resource_ids.h"

namespace fw::res {

using namespace platform;

const DialogTemplate& AudioControlPanelDialog()
{
    // A lambda fills the static because sixteen of the controls come from a loop, which a braced
    // list cannot hold. Integer division picks a box's group and the remainder its place there:
    // boxes stand 10 units apart and groups 44, which leaves 4 extra units between groups. Step 5
    // gives 7 + 44 + 10 = 61; step 15 gives 7 + 132 + 30 = 169 and ends at 179, the right edge of
    // the rows above. The ids run from 1039 to 1054; an eighteenth box would get 1056, which is
    // IDC_EVERY_BAR.
    static const DialogTemplate panel = [] {
        DialogTemplate t{
            IDD_AUDIO_CONTROL_PANEL,
            QStringLiteral("Audio Control Panel"),
            QStringLiteral("MS Sans Serif"),
            8,
            186,
            164,
            kDialogTopmost,
            {
                Control(ControlKind::Static, -1, "Beats Per Minute", 7, 9, 64, 8),
                Control(ControlKind::Edit, IDC_TEMPO, "", 72, 7, 24, 12, kBorder | kAutoHScroll),
                Control(ControlKind::Button, IDC_TEMPO_MINUS, "-", 99, 7, 13, 12),
                Control(ControlKind::Button, IDC_TEMPO_PLUS, "+", 114, 7, 13, 12),
                Control(ControlKind::Button, IDC_DEFINE_TEMPO, "Define", 146, 7, 33, 12),
                Control(ControlKind::Static, IDC_TEMPO_SLIDER, "", 7, 22, 172, 14),
                Control(ControlKind::Static, -1, "Bar Length", 7, 41, 64, 8),
                Control(ControlKind::Edit, IDC_BAR_LENGTH, "", 72, 39, 24, 12, kBorder | kAutoHScroll),
                Control(ControlKind::Button, IDC_DEFINE_BAR_LENGTH, "Define", 146, 39, 33, 12),
                Control(ControlKind::Static, IDC_PICKING, "Picking Pattern", 7, 56, 76, 10),
                Control(ControlKind::DropDownCombo, IDC_PICK_PATTERN, "", 84, 55, 51, 80,
                        kVScroll | kAutoHScroll),
                Control(ControlKind::Button, IDC_DEFINE_PICK, "Define", 137, 55, 26, 12),
                Control(ControlKind::Button, IDC_ADD_PICK, "Add", 164, 55, 15, 12),
                Control(ControlKind::Static, IDC_STRUMMING, "Strumming Pattern", 7, 72, 76, 10),
                Control(ControlKind::DropDownCombo, IDC_STRUM_PATTERN, "", 84, 71, 51, 80,
                        kVScroll | kAutoHScroll),
                Control(ControlKind::Button, IDC_DEFINE_STRUM, "Define", 137, 71, 26, 12),
                Control(ControlKind::Button, IDC_ADD_STRUM, "Add", 164, 71, 15, 12),
                Control(ControlKind::Button, IDC_RESET, "Reset", 7, 103, 40, 14),
                Control(ControlKind::Button, IDC_PLAY, "Play", 50, 103, 40, 14),
                Control(ControlKind::Button, IDC_STOP, "Stop", 93, 103, 40, 14),
                Control(ControlKind::Button, IDC_STRUM, "Strum", 136, 103, 43, 14),
                Control(ControlKind::CheckBox, IDC_EVERY_BAR, "Every Bar", 7, 123, 50, 10),
                Control(ControlKind::Button, IDC_PREVIOUS_CHORD, "<<<", 93, 121, 40, 14),
                Control(ControlKind::Button, IDC_NEXT_CHORD, ">>>", 136, 121, 43, 14),
                Control(ControlKind::Static, -1, "Instrument:", 7, 142, 40, 8),
                Control(ControlKind::DropListCombo, IDC_INSTRUMENT, "", 50, 140, 80, 100, kVScroll),
                Control(ControlKind::CheckBox, IDC_PLAY_BASS, "Play Bass", 136, 141, 45, 10),
            }};
        // Sixteen step boxes in one row, in four groups of four.
        for (int step = 0; step < 16; ++step)
            t.controls.push_back(Control(ControlKind::CheckBox, IDC_STEP_FIRST + step, "",
                                         7 + step / 4 * 44 + step % 4 * 10, 88, 10, 10));
        // The step boxes end up last in the list, after Play Bass, although they lie higher in the
        // window.
        return t;
    }();
    return panel;
}

const DialogTemplate& MidiDeviceDialog()
{
    // All the controls are fixed, so a braced list initialises the static without a lambda. The
    // label's id of -1 is no use for finding it; the list box has an id of its own and the buttons
    // share IDOK and IDCANCEL with other dialogs.
    static const DialogTemplate devices{
        IDD_MIDI_DEVICE,
        QStringLiteral("Select MIDI Device"),
        QStringLiteral("MS Sans Serif"),
        8,
        186,
        95,
        kDialogTopmost,
        {
            Control(ControlKind::Static, -1, "Select an output device for MIDI sound", 7, 7, 172, 8),
            Control(ControlKind::ListBox, IDC_MIDI_DEVICES, "", 7, 18, 172, 52, kVScroll | kBorder | kNotify),
            Control(ControlKind::DefaultButton, IDOK, "OK", 75, 75, 50, 14),
            Control(ControlKind::Button, IDCANCEL, "Cancel", 129, 75, 50, 14),
        }};
    return devices;
}

} // namespace fw::res
