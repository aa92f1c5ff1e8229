#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Where downloaded chord files go: always a new file in the download folder, never one that
// replaces or writes through anything there.
namespace fw {

struct SavedDownload
{
    // The file written, when error is 0.
    std::filesystem::path path;
    // 0, or the errno value that stopped the saving.
    int error = 0;
};

// Saves `bytes` in `folder` (made when it does not exist yet) as `name`, or as the first numbered
// form of it that is free ("song (2).crd", ...); `name` must be one path component
// (LocalFileName gives one). The file is created with O_CREAT | O_EXCL | O_NOFOLLOW, written and
// synced; a failure removes what was written and leaves every other file as it was.
SavedDownload SaveNewFile(const std::filesystem::path& folder, const std::string& name,
                          std::string_view bytes);

// `name` in `folder`, or the first numbered form of it that no entry (a dangling link included)
// takes yet.
std::filesystem::path FreePathIn(const std::filesystem::path& folder, const std::string& name);

} // namespace fw
