/*
 * Turns a numeric string id into its text through one constant table. LoadString looks the id up
 * and hands back the whole row, newlines included, so cutting a prompt into its status bar and
 * tooltip parts is left to the caller. The table is built inside the function at the first call
 * and is only read afterwards. An id without a row gives an empty string rather than an error.
 */
#include "strings.h"

#include "resource_ids.h"

#include <map>

namespace fw::res {

// The result is the caller's own copy, so changing it does not touch the table.
QString LoadString(int id)
{
    // The static local is initialized once, under the language's own guard, so first calls from
    // two threads cannot build it twice. Each id needs a row of its own: of two rows with equal
    // ids the map keeps one, and the standard leaves open which. In the prompts "\n" divides the
    // two parts, and a row without it, such as the recent file's, has just the first. The document
    // string's parts go by position: its leading "\n" makes the first part empty, and the empty
    // ones in the middle hold their places.
    static const std::map<int, const char*> table{
        {IDR_MAINFRAME, "Fretwise"},
        {IDR_FRWTYPE, "\nFRW\nFRW\n\n\nFRW.Document\nFRW Document"},
        {AFX_IDS_APP_TITLE, kAppTitle},
        {AFX_IDS_IDLEMESSAGE, kAppTitle},
        {ID_INDICATOR_CAPS, "CAP"},
        {ID_INDICATOR_NUM, "NUM"},
        {ID_INDICATOR_SCRL, "SCRL"},

        // The program's commands.
        {ID_TRANSPOSE_SONG, "Transpose song\nTranspose"},
        {ID_MASK_LONE_AS, "Hide lone A's that are not chords\nMask A's"},
        {ID_REPLACE_LOWER_CASE, "Replace lower case chords\nReplace lower case chords"},
        {ID_TRANSPOSITION_KEY, "Change transposition settings\nChange key settings"},
        {ID_CHORDS_USED, "Show chords used\nShow chords used"},
        {ID_SHOW_CHORDS_USED, "Show all chords used in song\nShow chords used"},
        {ID_CHORD_DIAGRAM, "Show guitar chord diagram\nShow guitar chord diagram"},
        {ID_AUDIO_CONTROL_PANEL, "Show audio control panel\nShow audio control panel"},
        {ID_SET_AUDIO_RHYTHM, "Set Audio Rhythm\nSet Audio Rhythm"},
        {ID_MIDI_DEVICES, "Select MIDI Device\nSelect MIDI Device"},
        {ID_SEARCH_INTERNET, "Search the internet for chord files\nSearch Internet"},
        {ID_SEARCH_INTERNET_MENU, "Search the Internet for chord files\nSearch Internet"},
        {ID_FRW_HOME, "Go to FRW Home on the Internet\nFRW Home"},
        {ID_PREVIOUS_CHORD, "Select Previous Chord\nPrevious Chord"},
        {ID_NEXT_CHORD, "Select Next Chord\nNext Chord"},
        {ID_FIND, "Find text in document\nFind"},
        {ID_FILE_PRINT, "Print the active document\nPrint"},
        {ID_FILE_PRINT_DIRECT, "Print the active document\nPrint"},
        {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
        {ID_EXPORT_PDF, "Save the song with a diagram of every chord it uses as a PDF file\nExport PDF"},
        {ID_EXPORT_SONGBOOK, "Make a songbook of several songs as a PDF file\nExport Songbook"},
        // The capo advisor.
        {ID_CAPO_ADVISOR, "Find the capo with which the song is easiest to play\nCapo Advisor"},
        // The player's buttons, which speak like every other button.
        {ID_RESET, "Go back to the song's first chord\nReset"},
        {ID_PAUSE, "Pause the song, or play on when it is paused\nPause"},
        {ID_PLAY, "Play the song's chords from the current chord\nPlay"},
        {ID_HELP_USER_GUIDE, "Open the user guide in the web browser\nUser Guide"},

        // The song in numbers.
        {ID_CHORD_NUMBERS, "Show the chords as numbers of the song's key\nChord Numbers"},
        {ID_NASHVILLE_NUMBERS, "Show chord numbers in the Nashville style: 1 4 5 6m\nNashville Numbers"},
        {ID_ROMAN_NUMERALS, "Show chord numbers as Roman numerals: I IV V vi\nRoman Numerals"},
        {ID_WRITE_CHORD_NUMBERS, "Write the song's chords as numbers of its key\nWrite Chord Numbers"},

        // The ChordPro conversions.
        {ID_CONVERT_TO_CHORDPRO, "Open the song in ChordPro in a new window\nConvert to ChordPro"},
        {ID_CONVERT_TO_CHORDS_OVER_LYRICS,
         "Open the song as chords over lyrics in a new window\nConvert to Chords over Lyrics"},

        // The platform's standard commands.
        {ID_FILE_NEW, "Create a new document\nNew"},
        {ID_FILE_OPEN, "Open an existing document\nOpen"},
        {ID_FILE_CLOSE, "Close the active document\nClose"},
        {ID_FILE_SAVE, "Save the active document\nSave"},
        {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
        {ID_FILE_PAGE_SETUP, "Change the printing options\nPage Setup"},
        {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
        {ID_FILE_MRU_FILE1, "Open this document"},
        {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
        {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
        {ID_EDIT_CLEAR, "Erase the selection\nErase"},
        {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
        {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
        {ID_EDIT_FIND, "Find the specified text\nFind"},
        {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
        {ID_EDIT_UNDO, "Undo the last action\nUndo"},
        {ID_WINDOW_NEW, "Open another window for the active document\nNew Window"},
        {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window\nArrange Icons"},
        {ID_WINDOW_CASCADE, "Arrange windows so they overlap\nCascade Windows"},
        {ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles\nTile Windows"},
        {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
        {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
        {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
        {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    };
    // For ID_FIND this finds the row "Find text in document\nFind"; for an id without a row it
    // gives end(), which must not be dereferenced.
    auto it = table.find(id);
    // No row has an empty text, so an empty result means that the id is unknown. The bytes are
    // read as UTF-8, so a row with letters beyond ASCII must be stored in that encoding.
    return it == table.end() ? QString() : QString::fromUtf8(it->second);
}

} // namespace fw::res
