#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Lines that only set a song's playback values or its title, as opposed to lines of the song.
namespace fw {

// True for a line that only sets the song's playback values or its title: a line whose first word
// is a directive with a value ("Tempo : 96 bpm", "Capo: 2", "StrumVerse : X/X/"), a pattern use
// alone ("[StrumVerse]"), a pick line as the audio control panel writes it ("PickArp.2 : X///")
// or a title line ("Title : Amazing Grace", "{title: Amazing Grace}"). `line` has no line end.
bool IsDirectiveLine(std::string_view line);

// Where the value of a directive word ending at `end` begins, as the song scan reads it: past
// blanks and colons, when at least one colon was passed; none otherwise.
std::optional<std::size_t> DirectiveValueStart(std::string_view line, std::size_t end);

} // namespace fw
