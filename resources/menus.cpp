/*
 * Builds the command tables of the program's frames as plain data: menu trees, a keyboard table
 * and a toolbar list, looked up by resource id. Small helpers assemble the menu entries into
 * nested lists, and the two menu builders keep their finished trees in function-local statics that
 * Menu hands out by address. The tables hold no handlers; they meet only through shared command
 * ids, so a menu entry, a key and a button act as one command when they carry the same id. The
 * keys are bound in Accelerators, while the shortcuts in the menu texts are just text.
 */
#include "program_resources.h"
#include "resource_ids.h"

namespace fw::res {

using platform::AcceleratorTemplate;
using platform::MenuItemTemplate;
using platform::MenuTemplate;
using platform::ToolbarTemplate;

namespace {

// Makes a leaf entry: a command id and an empty child list. The text goes through unsplit, so the
// & before a mnemonic letter and the shortcut after \t or \b stay in the string for whoever reads
// the template.
MenuItemTemplate Item(const char* text, int id)
{
    return MenuItemTemplate{QString::fromUtf8(text), id, {}};
}

// Sets neither text, command nor children, so the entry keeps the template's defaults. The lists
// below place it only between two items, never first, last or twice in a row.
MenuItemTemplate Separator()
{
    return MenuItemTemplate{};
}

// Makes an entry that opens a submenu. It carries 0 instead of a command id, since choosing it
// only opens its children. The list is taken by value and moved into the entry, which saves a
// second copy of the whole subtree.
MenuItemTemplate Popup(const char* text, std::vector<MenuItemTemplate> items)
{
    return MenuItemTemplate{QString::fromUtf8(text), 0, std::move(items)};
}

// The smaller menu, without the Edit, Window, Transpose and Tools popups. It shares no data with
// SongMenu, so an entry found in both, such as ID_EXPORT_SONGBOOK, has to be changed in both
// places.
const MenuTemplate& FrameMenu()
{
    // Built on the first call and kept from then on, so the reference returned stays valid for
    // later callers. C++ guarantees that this initialisation runs once, even if threads race to
    // it.
    static const MenuTemplate menu{
        IDR_MAINFRAME,
        {
            Popup("&File", {Item("&New\tCtrl+N", ID_FILE_NEW), Item("&Open...\tCtrl+O", ID_FILE_OPEN),
                            Separator(), Item("P&rint Setup...", ID_FILE_PRINT_SETUP), Separator(),
                            // clang-format off
                            Item("Export Song&book...", ID_EXPORT_SONGBOOK), Separator(),
                            // clang-format on
                            Item("Recent File", ID_FILE_MRU_FILE1), Separator(), Item("E&xit", ID_APP_EXIT)}),
            Popup("&View", {Item("&Toolbar", ID_VIEW_TOOLBAR), Item("&Status Bar", ID_VIEW_STATUS_BAR)}),
            Popup("&Help", {Item("&About Vorlan...", ID_APP_ABOUT), Item("FRW Home...", ID_FRW_HOME),
                            Separator(), Item("&User Guide\tF1", ID_HELP_USER_GUIDE)}),
        }};
    return menu;
}

// The full menu for a song window. Some commands are listed under two popups with the same id:
// ID_MASK_LONE_AS is in Transpose and Tools, ID_TRANSPOSITION_KEY in View and Transpose. Their
// texts may differ, so code that looks for an entry should go by id, and be ready to find more
// than one.
const MenuTemplate& SongMenu()
{
    static const MenuTemplate menu{
        IDR_FRWTYPE,
        {
            Popup("&File", {Item("&New\tCtrl+N", ID_FILE_NEW), Item("&Open...\tCtrl+O", ID_FILE_OPEN),
                            Item("&Close", ID_FILE_CLOSE), Item("&Save\tCtrl+S", ID_FILE_SAVE),
                            Item("Save &As...", ID_FILE_SAVE_AS), Separator(),
                            Item("&Print...\tCtrl+P", ID_FILE_PRINT),
                            Item("P&rint Setup...", ID_FILE_PRINT_SETUP), Separator(),
                            // clang-format off
                            Item("&Export PDF...", ID_EXPORT_PDF),
                            Item("Export Song&book...", ID_EXPORT_SONGBOOK), Separator(),
                            // clang-format on
                            Item("Recent File", ID_FILE_MRU_FILE1), Separator(), Item("E&xit", ID_APP_EXIT)}),
            Popup("&Edit",
                  {Item("&Undo\tCtrl+Z", ID_EDIT_UNDO), Separator(), Item("Cu&t\tCtrl+X", ID_EDIT_CUT),
                   Item("&Copy\tCtrl+C", ID_EDIT_COPY), Item("&Paste\tCtrl+V", ID_EDIT_PASTE), Separator(),
                   Item("&Find\tCtrl+F", ID_FIND)}),
            Popup("&View",
                  {Item("&Chords Used\bCtrl+W", ID_CHORDS_USED),
                   Item("Tansposition &Key\bCtrl+K", ID_TRANSPOSITION_KEY),
                   Item("&Audio Control Panel", ID_AUDIO_CONTROL_PANEL),
                   Item("Chord &Diagram", ID_CHORD_DIAGRAM), Item("&MIDI Devices", ID_MIDI_DEVICES),
                   // clang-format off
                   Separator(),
                   Item("Chord &Numbers", ID_CHORD_NUMBERS),
                   Item("Nas&hville Numbers", ID_NASHVILLE_NUMBERS),
                   Item("&Roman Numerals", ID_ROMAN_NUMERALS),
                   // clang-format on
                   Separator(), Item("&Toolbar", ID_VIEW_TOOLBAR), Item("&Status Bar", ID_VIEW_STATUS_BAR)}),
            Popup("&Window", {Item("&New Window", ID_WINDOW_NEW), Item("&Cascade", ID_WINDOW_CASCADE),
                              Item("&Tile", ID_WINDOW_TILE_HORZ), Item("&Arrange Icons", ID_WINDOW_ARRANGE)}),
            Popup("&Transpose", {Item("&Transpose Song\bCtrl+T", ID_TRANSPOSE_SONG), Separator(),
                                 Item("Mask Lone &A's\bCtrl+A", ID_MASK_LONE_AS),
                                 Item("Replace Lower Case Chords\bCtrl+L", ID_REPLACE_LOWER_CASE),
                                 // clang-format off
                                 Item("Write Chord &Numbers", ID_WRITE_CHORD_NUMBERS),
                                 // clang-format on
                                 Separator(), Item("Show &Key\bCtrl+K", ID_TRANSPOSITION_KEY),
                                 Item("Show &Chords\bCtrl+W", ID_CHORDS_USED),
                                 Item("Show Chord Diagram", ID_CHORD_DIAGRAM)}),
            Popup("T&ools", {Item("Search &Internet\bCtrl+I", ID_SEARCH_INTERNET_MENU), Separator(),
                             Item("Show MIDI Devices", ID_MIDI_DEVICES),
                             Item("Show Audio Control Panel", ID_AUDIO_CONTROL_PANEL), Separator(),
                             Item("Mask Lone &A's\bCtrl+A", ID_MASK_LONE_AS),
                             Item("Replace Lower Case Chords\bCtrl+L", ID_REPLACE_LOWER_CASE),
                             // The capo advisor.
                             Separator(), Item("&Capo Advisor...", ID_CAPO_ADVISOR),
                             // The ChordPro conversions.
                             Separator(), Item("Convert to Chord&Pro", ID_CONVERT_TO_CHORDPRO),
                             Item("Convert to Chords over &Lyrics", ID_CONVERT_TO_CHORDS_OVER_LYRICS)}),
            Popup("&Help", {Item("&About Fretwise", ID_APP_ABOUT), Separator(),
                            Item("&User Guide\tF1", ID_HELP_USER_GUIDE)}),
        }};
    return menu;
}

} // namespace

// Returns a pointer to a shared static tree, which the caller must not delete. A new menu needs
// its own branch here, because an id without one gives null: 128 yields the frame menu, 129 the
// song menu, 130 nothing.
const MenuTemplate* Menu(int id)
{
    if (id == IDR_MAINFRAME)
        return &FrameMenu();
    if (id == IDR_FRWTYPE)
        return &SongMenu();
    return nullptr;
}

std::vector<AcceleratorTemplate> Accelerators(int id)
{
    // Only 128 has a table. The song type, 129, has a menu of its own but gets an empty vector
    // here, not a null or an error.
    if (id != IDR_MAINFRAME)
        return {};
    // Ctrl+L is shown in the menus but has no accelerator.
    return {
        {QKeySequence(Qt::CTRL | Qt::Key_A), ID_MASK_LONE_AS},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_F), ID_EDIT_FIND},
        {QKeySequence(Qt::CTRL | Qt::Key_I), ID_SEARCH_INTERNET},
        {QKeySequence(Qt::CTRL | Qt::Key_K), ID_TRANSPOSITION_KEY},
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
        {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_T), ID_TRANSPOSE_SONG},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::CTRL | Qt::Key_W), ID_CHORDS_USED},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
        {QKeySequence(Qt::Key_F1), ID_HELP_USER_GUIDE},
    };
}

// Returns the one toolbar, owned by this function, or null for an id other than 128. Its chord
// list button uses ID_SHOW_CHORDS_USED, not the ID_CHORDS_USED of the menus and Ctrl+W.
const ToolbarTemplate* Toolbar(int id)
{
    // The zeros stand between groups of commands and are not command ids, so code that walks the
    // list must not dispatch them.
    static const ToolbarTemplate toolbar{IDR_MAINFRAME,
                                         {ID_FILE_NEW,
                                          ID_FILE_OPEN,
                                          ID_FILE_SAVE,
                                          0,
                                          ID_EDIT_FIND,
                                          0,
                                          ID_EDIT_CUT,
                                          ID_EDIT_COPY,
                                          ID_EDIT_PASTE,
                                          0,
                                          ID_FILE_PRINT,
                                          ID_FILE_PRINT_PREVIEW,
                                          ID_APP_ABOUT,
                                          0,
                                          ID_TRANSPOSE_SONG,
                                          0,
                                          ID_PREVIOUS_CHORD,
                                          ID_NEXT_CHORD,
                                          ID_MASK_LONE_AS,
                                          0,
                                          ID_TRANSPOSITION_KEY,
                                          ID_SHOW_CHORDS_USED,
                                          ID_CHORD_DIAGRAM,
                                          0,
                                          ID_SET_AUDIO_RHYTHM,
                                          ID_RESET,
                                          ID_PAUSE,
                                          ID_PLAY,
                                          0,
                                          ID_MIDI_DEVICES,
                                          0,
                                          ID_SEARCH_INTERNET,
                                          ID_FRW_HOME}};
    // The id is tested after the static is set up, so even a call that returns null builds the
    // list the first time.
    return id == IDR_MAINFRAME ? &toolbar : nullptr;
}

} // namespace fw::res
