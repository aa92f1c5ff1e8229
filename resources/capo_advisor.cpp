/*
 * Lays out the Capo Advisor window as one constant template that callers read by reference.
 */
#include "capo_advisor.h"

#include "platform/window/standard_ids.h"

namespace fw::res {

using namespace platform;

const DialogTemplate& CapoAdvisorDialog()
{
    // Built on the first call and kept until the program ends, so the reference stays valid. The
    // rows leave a margin of 7 at the bottom: the list ends at 40 + 104 = 144, the cost text at
    // 147 + 27 = 174 and the buttons at 177 + 14 = 191 of 198.
    static const DialogTemplate dialog{
        IDD_CAPO_ADVISOR,
        QStringLiteral("Capo Advisor"),
        QStringLiteral("MS Sans Serif"),
        8,
        280,
        198,
        kDialogCentered | kDialogModalFrame,
        {
            Control(ControlKind::Static, IDC_CAPO_INTRO, "", 7, 7, 266, 18),
            Control(ControlKind::Static, IDC_CAPO_HEADER, "", 7, 26, 266, 13),
            Control(ControlKind::ListBox, IDC_CAPO_POSITIONS, "", 7, 40, 266, 104,
                    kVScroll | kBorder | kNotify),
            Control(ControlKind::Static, IDC_CAPO_COSTS,
                    "A chord costs 1 as an open shape (an open string, nothing above the third fret), 3 as "
                    "a barre, 4 above the fifth fret, 10 without a fingering and 2 otherwise, as often as "
                    "the song plays it.",
                    7, 147, 266, 27),
            Control(ControlKind::DefaultButton, IDC_CAPO_USE, "Use", 169, 177, 50, 14),
            Control(ControlKind::Button, IDCANCEL, "Close", 223, 177, 50, 14),
        }};
    return dialog;
}

} // namespace fw::res
