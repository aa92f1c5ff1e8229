#pragma once

#include <string_view>

namespace fw::tool {

// The usage of fretwise-tool songbook, which fretwise-tool prints and hands over to
// fretwise-tool-qt.
inline constexpr std::string_view kSongbookUsage =
    "usage: fretwise-tool songbook SONG... -o BOOK.pdf [--paper a4|letter] [--columns 1|2]\n"
    "                              [--diagrams top|right|bottom|none] [--pack] [--variation 1..12]\n"
    "                              [--stretch 3..6] [--tuning TUNING] [--left-handed] [--capo-advice]\n"
    "                              [--transpose N] [--title TEXT]\n"
    "Makes a PDF of the songs, each with a header (title, key, tuning, capo, tempo), its text with\n"
    "the chords in bold above their syllables and a diagram of every chord it uses, with the song's\n"
    "capo, the variation (default 4) and the finger stretch in frets (default 4). A SONG that is a\n"
    "folder stands for its chord files (.crd .chopro .cho .pro .txt) in name order. Several songs\n"
    "make a book with a table of contents and bookmarks; --pack lets short songs share a page,\n"
    "--transpose moves every chord by N semitones first (each chord of a chord line keeps its\n"
    "column, as transpose --keep-columns keeps it), --title names the book (by default the song's\n"
    "title, or BOOK's name for several songs).\n"
    "The diagrams are drawn in the tuning of the song's Tuning line, else in --tuning (a name such\n"
    "as DropD or six note names, default Standard); the header names a tuning other than Standard.\n"
    "--left-handed mirrors the diagrams: the high string at the left.\n"
    "--capo-advice sets each song to the capo the capo advisor finds easiest (first variation,\n"
    "the stretch given, the song's tuning; see fretwise-tool capo), as if the song had that Capo\n"
    "line: its chords and key stay, its diagrams are the shapes from that capo up, and the header\n"
    "says \"Capo 1 (advised): D G A Bm\" with the chords as played there. A song keeps its own\n"
    "capo (none counts as 0) when that is as easy as the best.\n";

} // namespace fw::tool
