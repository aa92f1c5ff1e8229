#pragma once

#include <filesystem>
#include <system_error>

// The folder "crd" below the start folder, where chord files fetched over HTTP are saved. The
// start makes it the current folder when it is there, but does not create it: a start from the
// desktop's menu leaves no "crd" in the home folder. The first download creates it (the search
// window's download folder is this one).
namespace fw {

inline constexpr const char* kSongFolderName = "crd";

// The start: the song folder is `startFolder`/crd; entered when it exists.
void FindSongFolder(const std::filesystem::path& startFolder);

// The song folder as a full path; before FindSongFolder, the current folder (a program without
// the start has none of its own).
std::filesystem::path SongFolder();

} // namespace fw
