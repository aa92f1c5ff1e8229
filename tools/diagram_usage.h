#pragma once

#include <string_view>

namespace fw::tool {

// The usage of fretwise-tool diagram, which fretwise-tool prints and hands over to
// fretwise-tool-qt.
inline constexpr std::string_view kDiagramUsage =
    "usage: fretwise-tool diagram CHORD [--variation 1..12] [--stretch 3..6] [--capo TEXT] "
    "[--tuning TUNING] [--left-handed] -o OUT.png|OUT.svg [--scale 1..8]\n"
    "Draws the chord diagram window's picture of a chord name as a song writes it (Am7, C/G,\n"
    "Bbsus4): the title above the grid of strings and frets, a disc on every string. The variation\n"
    "(default 4), the finger stretch in frets (default 4), the capo text (default Open, a number\n"
    "gives the lowest fret) and the tuning (default Standard; a name such as DropD or DADGAD, or six\n"
    "note names from the low string up, such as \"D A D F# A D\") steer the fingering as in the\n"
    "window. --left-handed mirrors the picture: the high string at the left. The file's ending\n"
    "chooses PNG or SVG; the scale multiplies the PNG's pixels, or the size at which the SVG asks to\n"
    "be shown.\n";

} // namespace fw::tool
