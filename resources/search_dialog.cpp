/*
 * Describes the Internet search window as a fixed table of controls, which is built on the first
 * call and then shared by reference. The controls for advanced users and the response text start
 * hidden, and the two download buttons start disabled, so the code that runs the window has to
 * show or enable them by id. Labels with the id -1 cannot be told apart that way.
 */
#include "search_dialog.h"

#include "resource_ids.h"

namespace fw::res {

using namespace platform;

// Each control's numbers are x, y, width and height, in the units of the 351 x 194 window. The
// right edge is kept at 344: 185 + 159 for the search text, 261 + 83 for the buttons. Some hidden
// controls share space with visible ones: the hint at y = 49 covers the row of the country box and
// the query buttons, so it must be hidden when they are shown.
const DialogTemplate& SearchInternetDialog()
{
    // The first label is wider and the search text box narrower than the original measures, as
    // the label's words need more room in the fonts this system has.
    static const DialogTemplate dialog{
        IDD_SEARCH_INTERNET,
        QStringLiteral("Search Internet"),
        QStringLiteral("MS Sans Serif"),
        8,
        351,
        194,
        kDialogTopmost,
        {
            Control(ControlKind::Static, -1, "Enter as much of the song title or artist as you know", 8, 10,
                    176, 8),
            Control(ControlKind::Edit, IDC_SEARCH_TEXT, "", 185, 7, 159, 14, kBorder | kAutoHScroll),
            Control(ControlKind::Static, -1, "Server Name:", 7, 22, 50, 8),
            Control(ControlKind::DropDownCombo, IDC_SEARCH_SERVER, "", 58, 22, 201, 110, kVScroll),
            Control(ControlKind::DefaultButton, IDC_SEARCH_NOW, "Search Now", 261, 22, 83, 13),
            Control(ControlKind::Static, IDC_QUERY_FORMAT_LABEL, "Query Format:", 7, 36, 50, 8, kHidden),
            Control(ControlKind::Edit, IDC_QUERY_FORMAT, "", 58, 36, 286, 12,
                    kBorder | kAutoHScroll | kHidden),
            Control(ControlKind::Static, IDC_ADVANCED_HINT,
                    "Click on Advanced User to customize your own chord search queries...", 7, 49, 252, 10),
            Control(ControlKind::Static, IDC_MIRROR_COUNTRY_LABEL, "Country:", 7, 51, 33, 8, kHidden),
            Control(ControlKind::DropDownCombo, IDC_MIRROR_COUNTRY, "", 39, 49, 52, 110, kVScroll | kHidden),
            Control(ControlKind::Button, IDC_DELETE_QUERY, "Delete Query", 91, 49, 83, 13, kHidden),
            Control(ControlKind::Button, IDC_SAVE_SERVER_QUERY, "Save Server Query", 176, 49, 83, 13,
                    kHidden),
            Control(ControlKind::Button, IDC_ADVANCED_USER, "Advanced User", 261, 49, 83, 13),
            Control(ControlKind::Static, IDC_LINK_LABEL, "URL:", 7, 65, 30, 8, kHidden),
            Control(ControlKind::Edit, IDC_LINK, "", 40, 62, 304, 12, kBorder | kAutoHScroll | kHidden),
            Control(ControlKind::ListBox, IDC_RESULTS, "", 7, 75, 337, 97,
                    kSorted | kNotify | kVScroll | kBorder),
            Control(ControlKind::MultiLineEdit, IDC_RESPONSE_TEXT, "", 95, 95, 163, 92,
                    kBorder | kAutoVScroll | kHidden),
            Control(ControlKind::Button, IDC_STOP_DOWNLOAD, "Stop Download", 7, 174, 83, 13, kDisabled),
            Control(ControlKind::Button, IDC_DOWNLOAD, "Download Chord File", 261, 174, 83, 13, kDisabled),
        }};
    return dialog;
}

} // namespace fw::res
