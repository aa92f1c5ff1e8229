#pragma once

#include <string_view>

namespace fw::tool {

// The usage of fretwise-tool songbook, which fretwise-tool prints and hands over to
// fretwise-tool-qt.
inline constexpr std::string_view kSongbookUsage =
    "usage: fretwise-tool songbook SONG... -o BOOK.pdf [--paper a4|letter] [--columns 1|2]\n"
    "                              [--diagrams top|right|bottom|none] [--pack] [--variation 1..12]\n"
    "                              [--stretch 3..6] [--transpose N] [--title TEXT]\n"
    "Makes a PDF of the songs, each with a header (title, key, capo, tempo), its text with the\n"
    "chords in bold above their syllables and a diagram of every chord it uses, with the song's\n"
    "capo, the variation (default 4) and the finger stretch in frets (default 4). A SONG that is a\n"
    "folder stands for its chord files (.crd .chopro .cho .pro .txt) in name order. Several songs\n"
    "make a book with a table of contents and bookmarks; --pack lets short songs share a page,\n"
    "--transpose moves every chord by N semitones first (each chord of a chord line keeps its\n"
    "column, as transpose --keep-columns keeps it), --title names the book (by default the song's\n"
    "title, or BOOK's name for several songs).\n";

} // namespace fw::tool
