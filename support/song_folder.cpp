/*
 * Keeps one song folder path for the whole process behind a mutex; FindSongFolder sets it and may
 * change the working directory, SongFolder returns a copy.
 */
#include "support/song_folder.h"

#include <mutex>

namespace fw {
namespace {

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::filesystem::path& Folder()
{
    static std::filesystem::path folder;
    return folder;
}

} // namespace

void FindSongFolder(const std::filesystem::path& startFolder)
{
    const std::filesystem::path folder = startFolder / kSongFolderName;
    {
        std::lock_guard lock(Lock());
        Folder() = folder;
    }
    // With an error_code these calls report failure without throwing; a folder that cannot be
    // entered leaves the current one in force.
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        std::filesystem::current_path(folder, ec);
}

std::filesystem::path SongFolder()
{
    {
        std::lock_guard lock(Lock());
        if (!Folder().empty())
            return Folder();
    }
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

} // namespace fw
