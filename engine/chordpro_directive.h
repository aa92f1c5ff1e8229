#pragma once

#include <optional>
#include <string_view>

// The directive lines of ChordPro, the format in which most chord collections are exchanged:
// "{title: Amazing Grace}", "{key: G}", "{start_of_chorus}".
namespace fw {

struct ChordProDirective
{
    std::string_view name;     // as written: "title", "t", "Start_Of_Chorus"
    std::string_view value;    // the argument without the blanks around it; empty when there is none
    std::string_view argument; // everything between the name's colon (or blank) and the closing brace
    bool colon = false;        // the name was followed by a colon
};

// The directive that a line holds: optional blanks, "{", a name (letters, digits, '_' and '-'),
// then the closing brace, or a colon or a blank and the argument up to the line's last closing
// brace, then only blanks. The line is given without its line feed; a carriage return at its
// end is a blank here. Nothing for any other line, which a ChordPro reader shows as text.
std::optional<ChordProDirective> ChordProDirectiveOfLine(std::string_view line);

// Whether a directive's written name is `name` (in lower case), compared without regard to case.
bool IsChordProName(std::string_view written, std::string_view name);

} // namespace fw
