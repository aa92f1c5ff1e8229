/*
 * Writes a download into a folder under a name no other entry holds, or proposes such a name
 * without creating anything. SaveNewFile goes through the numbered names until one can be created,
 * then writes, syncs and closes that file.
 */
#include "search/download_file.h"

#include "platform/new_file.h"
#include "search/logic/file_request.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fw {

SavedDownload SaveNewFile(const std::filesystem::path& folder, const std::string& name,
                          std::string_view bytes)
{
    SavedDownload saved;
    // The numbers are tried in turn, so that a file another program makes meanwhile is skipped
    // as well as those that were there before.
    for (unsigned n = 1; n < 100000; ++n) {
        const std::string candidate = NumberedFileName(name, n);
        int error = 0;
        const int fd = platform::CreateNewFileIn(folder, candidate, error);
        if (fd < 0 && error == EEXIST)
            continue;
        if (fd < 0) {
            saved.error = error;
            return saved;
        }
        error = platform::WriteAllBytes(fd, bytes);
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        // The close runs even after a failed write or sync, so the descriptor is not leaked, and
        // its own error counts only when no earlier one is kept.
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error != 0) {
            ::unlink((folder / candidate).c_str());
            saved.error = error;
            return saved;
        }
        saved.path = folder / candidate;
        return saved;
    }
    // Reached only when all 99999 names are taken.
    saved.error = EEXIST;
    return saved;
}

std::filesystem::path FreePathIn(const std::filesystem::path& folder, const std::string& name)
{
    return folder / FreeFileName(name, [&folder](const std::string& candidate) {
               // Errors go into ec instead of being thrown.
               std::error_code ec;
               return std::filesystem::exists(std::filesystem::symlink_status(folder / candidate, ec));
           });
}

} // namespace fw
