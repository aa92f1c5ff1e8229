#pragma once

#include <filesystem>
#include <string>

// Putting a downloaded new program in the place of the old one.
namespace fw {

// Where the hand-over's destination value points: a full path as it stands; a bare file name
// (or any relative path, of which only the name counts) in the running program's own folder.
std::filesystem::path ProgramDestination(const std::string& destinationSetting);

// Replaces `destination` by a copy of `source` so that no moment leaves half a program: the
// copy goes to a new file beside the destination, is synced, given the old program's permissions
// (or rwxr-xr-x) and then renamed over it. On failure the destination is as it was, nothing of
// the copy is left, and `reason` says what went wrong.
bool ReplaceProgramFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                        std::string& reason);

} // namespace fw
