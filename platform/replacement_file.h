#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace fw::platform {

// A new version of a file, written beside it and put in its place only when it is complete, so
// that a crash, a kill or a full disk at any moment leaves either the old file or the new one,
// whole, and never a mix or a truncated file.
//
// The new file lies in the folder of the file the target finally names: a symbolic link is
// written through (its target is replaced, the link stays). The new file takes the mode of the
// file it replaces, or newFileMode less the umask when there is none. Every function returns 0
// or an errno value; after a failure the target is as it was.
class ReplacementFile
{
public:
    // Nothing is created yet.
    explicit ReplacementFile(std::filesystem::path target, mode_t newFileMode = 0666);
    // A new file that was not committed is removed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    const std::filesystem::path& Target() const { return m_target; }

    // Creates the new, empty file.
    int Open();
    // Appends to the new file.
    int Write(std::string_view bytes);
    // Overwrites bytes already written, from `offset` on.
    int WriteAt(std::uint64_t offset, std::string_view bytes);
    // Puts the new file on disk and then in the target's place. The new file is gone afterwards,
    // whether it took the target's place or not.
    int Commit();
    // Removes the new file; the target stays as it was.
    void Discard();

private:
    std::filesystem::path m_target;
    mode_t m_newFileMode;
    std::filesystem::path m_final; // the target with its links followed
    std::string m_temp;            // the new file, while it exists
    int m_fd = -1;
};

// The file a path finally names: symbolic links are followed (a dangling one names the file it
// would point to).
std::filesystem::path FinalTarget(std::filesystem::path file);

} // namespace fw::platform
