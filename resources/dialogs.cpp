/*
 * Looks up a dialog's layout by its id. Five layouts are built here, while the chord diagram's and
 * the search window's come from functions of their own. The result points at a constant object
 * that lives until the program ends, so callers neither free nor change it, and an unknown id
 * gives null.
 */
#include "chord_diagram.h"
#include "program_resources.h"
#include "resource_ids.h"
#include "search_dialog.h"

namespace fw::res {

using namespace platform;

const DialogTemplate* Dialog(int id)
{
    // The five local templates are initialised in order on the first call, whichever id was asked
    // for; later calls only run the switch. Controls with id -1 are plain labels that share that
    // number, so they cannot be told apart by id.
    static const DialogTemplate key{
        IDD_TRANSPOSE_KEY,
        QStringLiteral("Set Transposition Key"),
        QStringLiteral("MS Sans Serif"),
        8,
        184,
        80,
        kDialogTopmost,
        {
            Control(ControlKind::Static, -1, "Current Key", 15, 15, 45, 11),
            Control(ControlKind::DropDownCombo, IDC_CURRENT_KEY, "", 62, 14, 105, 60, kVScroll),
            Control(ControlKind::Static, -1, "New Key", 15, 31, 43, 11),
            Control(ControlKind::DropDownCombo, IDC_NEW_KEY, "", 62, 30, 105, 58, kVScroll),
            Control(ControlKind::Static, -1, "Semitones", 15, 47, 41, 11),
            Control(ControlKind::Edit, IDC_SEMITONES, "", 62, 46, 29, 14, kBorder | kAutoHScroll),
            Control(ControlKind::Button, IDC_TRANSPOSE, "Transpose", 101, 48, 65, 13),
            Control(ControlKind::CheckBox, IDC_KEEP_COLUMNS, "Keep chords above their words", 15, 64, 152,
                    10),
        }};
    // With kSorted, a row's place in the list need not be the place it was added in.
    static const DialogTemplate chords{IDD_CHORDS_USED,
                                       QStringLiteral("Chords Used"),
                                       QStringLiteral("MS Sans Serif"),
                                       8,
                                       99,
                                       167,
                                       kDialogTopmost,
                                       {Control(ControlKind::ListBox, IDC_CHORDS_LIST, "", 15, 9, 68, 149,
                                                kSorted | kVScroll | kBorder | kNotify)}};
    // A lambda builds this one because the picture's image id is set on the control after
    // Control() has made it, which a plain initialiser list cannot do.
    static const DialogTemplate about = [] {
        DialogTemplate t{
            IDD_ABOUTBOX,
            QStringLiteral("About Fretwise"),
            QStringLiteral("MS Sans Serif"),
            8,
            236,
            86,
            kDialogCentered | kDialogModalFrame,
            {
                Control(ControlKind::Static, IDC_VERSION, "Fretwise Version 3.01", 62, 10, 166, 9),
                Control(ControlKind::Static, -1,
                        "Chord sheets for guitarists: chords found in the text, transposed, "
                        "shown as diagrams and played.",
                        62, 23, 166, 27),
                Control(ControlKind::DefaultButton, IDOK, "OK", 178, 62, 50, 14),
                Control(ControlKind::Button, IDCANCEL, "Quillon Home", 62, 62, 70, 14),
            }};
        ControlTemplate picture = Control(ControlKind::Picture, -1, "", 7, 7, 48, 48);
        picture.image = IDB_PRODUCT;
        // The picture goes first in the control list. It ends at x = 7 + 48 = 55, clear of the
        // text column at 62.
        t.controls.insert(t.controls.begin(), picture);
        return t;
    }();
    static const DialogTemplate splash = [] {
        DialogTemplate t{IDD_SPLASH,
                         QString(),
                         QStringLiteral("Arial"),
                         16,
                         186,
                         183,
                         kDialogCentered | kDialogNoCaption,
                         {
                             Control(ControlKind::Static, IDC_VERSION, "", 57, 170, 72, 8, kCentered),
                             Control(ControlKind::Static, IDC_PROGRESS, "Downloading file - Please wait...",
                                     7, 7, 171, 9, kCentered | kHidden),
                         }};
        // The picture covers y 7 to 176 and so shares space with both labels: the progress text at
        // 7 to 16 and the version from 170 on.
        ControlTemplate picture =
            Control(ControlKind::Picture, IDC_SPLASH_PICTURE, "", 7, 7, 171, 169, kCenterImage);
        picture.image = IDB_SPLASH;
        // Placed ahead of the labels it overlaps, so they follow it in the list; keep this order.
        t.controls.insert(t.controls.begin(), picture);
        return t;
    }();
    // The text box leaves a margin of 7 on each side: 7 + 257 + 7 = 271 and 7 + 43 + 7 = 57. The
    // template has no button, so closing the window is left to the code that shows it.
    static const DialogTemplate message{
        IDD_MESSAGE,
        QStringLiteral("Fretwise"),
        QStringLiteral("Comic Sans MS"),
        10,
        271,
        57,
        kDialogCentered | kDialogModalFrame | kDialogNoCloseBox,
        {Control(ControlKind::MultiLineEdit, IDC_MESSAGE_TEXT, "", 7, 7, 257, 43,
                 kReadOnly | kCentered | kBorder | kAutoHScroll | kAutoVScroll)}};
    switch (id) {
    case IDD_TRANSPOSE_KEY:
        return &key;
    case IDD_CHORDS_USED:
        return &chords;
    case IDD_SPLASH:
        return &splash;
    case IDD_ABOUTBOX:
        return &about;
    case IDD_CHORD_DIAGRAM:
        return &ChordDiagramDialog();
    case IDD_MESSAGE:
        return &message;
    case IDD_SEARCH_INTERNET:
        return &SearchInternetDialog();
    // Callers must be ready for null here.
    default:
        return nullptr;
    }
}

} // namespace fw::res
