#pragma once

#include "platform/window/standard_ids.h"

// The program's resource ids: frames, menus, dialogs, bitmaps, icons, commands and controls.
namespace fw::res {

using namespace fw::platform;

// The main frame (menu, accelerators, toolbar, icon, title string) and the song document type.
inline constexpr int IDR_MAINFRAME = 128;
// One number selects several kinds of resource: 129 is the song menu in Menu and the page icon in
// IconPixmap.
inline constexpr int IDR_FRWTYPE = 129;

inline constexpr int IDD_SEARCH_INTERNET = 100;
inline constexpr int IDD_TRANSPOSE_KEY = 131;
inline constexpr int IDD_CHORDS_USED = 132;
inline constexpr int IDD_SPLASH = 133;
inline constexpr int IDD_ABOUTBOX = 134;
inline constexpr int IDD_AUDIO_CONTROL_PANEL = 143;
inline constexpr int IDD_CHORD_DIAGRAM = 147;
inline constexpr int IDD_MESSAGE = 151;
inline constexpr int IDD_MIDI_DEVICE = 152;

inline constexpr int IDB_PRODUCT = 140;
inline constexpr int IDB_SPLASH = 142;
inline constexpr int IDI_FRETTED = 145; // a dark red disc
inline constexpr int IDI_TOP = 146;     // a dark green disc

// The program's own window messages.
inline constexpr int WM_CHECK_CONFIG = WM_USER + 10;

// Commands of the program.
inline constexpr int ID_TRANSPOSE_SONG = 32776;
inline constexpr int ID_MASK_LONE_AS = 32778;
inline constexpr int ID_TRANSPOSITION_KEY = 32779;
// Sent by the menus and Ctrl+W; the toolbar button sends ID_SHOW_CHORDS_USED instead, with the
// same picture.
inline constexpr int ID_CHORDS_USED = 32783;
inline constexpr int ID_SEARCH_INTERNET = 32785;
inline constexpr int ID_FRW_HOME = 32786;
inline constexpr int ID_SEARCH_INTERNET_MENU = 32787;
inline constexpr int ID_FIND = 32788;
inline constexpr int ID_SET_AUDIO_RHYTHM = 32792;
inline constexpr int ID_PREVIOUS_CHORD = 32793;
inline constexpr int ID_NEXT_CHORD = 32795;
inline constexpr int ID_REPLACE_LOWER_CASE = 32799;
inline constexpr int ID_SHOW_CHORDS_USED = 32800;
inline constexpr int ID_AUDIO_CONTROL_PANEL = 32801;
inline constexpr int ID_CHORD_DIAGRAM = 32802;
inline constexpr int ID_PAUSE = 32803;
inline constexpr int ID_PLAY = 32804;
inline constexpr int ID_RESET = 32806;
inline constexpr int ID_MIDI_DEVICES = 32808;

// The songbook: File > Export PDF (the current song) and File > Export Songbook, and the songbook
// window's controls.
inline constexpr int ID_EXPORT_PDF = 33120;
inline constexpr int ID_EXPORT_SONGBOOK = 33121;
inline constexpr int IDC_SONGBOOK_SONGS = 1120;
inline constexpr int IDC_SONGBOOK_ADD_SONGS = 1121;
inline constexpr int IDC_SONGBOOK_ADD_FOLDER = 1122;
inline constexpr int IDC_SONGBOOK_REMOVE = 1123;
inline constexpr int IDC_SONGBOOK_UP = 1124;
inline constexpr int IDC_SONGBOOK_DOWN = 1125;

// The songbook window's switch for the capo advisor's capo.
inline constexpr int IDC_SONGBOOK_CAPO_ADVICE = 1126;

// Tools > Capo Advisor.
inline constexpr int ID_CAPO_ADVISOR = 33160;

// Help > User Guide (F1): the guide in the desktop's browser.
inline constexpr int ID_HELP_USER_GUIDE = 33100;

// The song in numbers: View > Chord Numbers with its two styles, Transpose > Write Chord Numbers.
inline constexpr int ID_CHORD_NUMBERS = 33180;
inline constexpr int ID_NASHVILLE_NUMBERS = 33181;
inline constexpr int ID_ROMAN_NUMERALS = 33182;
inline constexpr int ID_WRITE_CHORD_NUMBERS = 33183;

// The song converted between chords over lyrics and ChordPro, into a new song window.
inline constexpr int ID_CONVERT_TO_CHORDPRO = 33140;
inline constexpr int ID_CONVERT_TO_CHORDS_OVER_LYRICS = 33141;

// Controls.
inline constexpr int IDC_SEMITONES = 1000;
inline constexpr int IDC_CURRENT_KEY = 1002;
inline constexpr int IDC_NEW_KEY = 1003;
inline constexpr int IDC_TRANSPOSE = 1025;
// Control numbers need to be unique only within one dialog: 1003 is also IDC_NEW_KEY, 1025 is both
// IDC_TRANSPOSE and IDC_DELETE_QUERY, and 1027 both IDC_VERSION and IDC_STOP_DOWNLOAD. Two equal
// ids cannot be cases of one switch.
inline constexpr int IDC_CHORDS_LIST = 1003;
inline constexpr int IDC_SPLASH_PICTURE = 136;
inline constexpr int IDC_VERSION = 1027;
inline constexpr int IDC_PROGRESS = 1030;
inline constexpr int IDC_CHORD_TITLE = 1060;
inline constexpr int IDC_CHORD_VARIATION = 1064;
inline constexpr int IDC_FINGER_STRETCH = 1065;
inline constexpr int IDC_MESSAGE_TEXT = 1066;
inline constexpr int IDC_FINGER_STRETCH_LABEL = 1067;
inline constexpr int IDC_CHORD_VARIATION_LABEL = 1068;

// The chord diagram window's tuning and left-handed controls.
inline constexpr int IDC_TUNING_LABEL = 1200;
inline constexpr int IDC_TUNING = 1201;
inline constexpr int IDC_LEFT_HANDED = 1202;

// The key dialog's "Keep chords above their words".
inline constexpr int IDC_KEEP_COLUMNS = 1220;

// The search window's controls.
inline constexpr int IDC_SEARCH_SERVER = 1011;
inline constexpr int IDC_SEARCH_TEXT = 1012;
inline constexpr int IDC_RESPONSE_TEXT = 1013;
inline constexpr int IDC_SEARCH_NOW = 1014;
inline constexpr int IDC_MIRROR_COUNTRY = 1015;
inline constexpr int IDC_DOWNLOAD = 1017;
inline constexpr int IDC_QUERY_FORMAT = 1018;
inline constexpr int IDC_SAVE_SERVER_QUERY = 1019;
inline constexpr int IDC_ADVANCED_USER = 1020;
inline constexpr int IDC_QUERY_FORMAT_LABEL = 1021;
inline constexpr int IDC_RESULTS = 1022;
inline constexpr int IDC_MIRROR_COUNTRY_LABEL = 1023;
inline constexpr int IDC_ADVANCED_HINT = 1024;
inline constexpr int IDC_DELETE_QUERY = 1025;
inline constexpr int IDC_LINK_LABEL = 1026;
inline constexpr int IDC_STOP_DOWNLOAD = 1027;
inline constexpr int IDC_LINK = 1029;

} // namespace fw::res
