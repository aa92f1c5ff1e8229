#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Putting a downloaded new program in the place of the old one.
namespace fw {

// Where the hand-over's destination value points: a full path as it stands; a bare file name
// (or any relative path, of which only the name counts) in the running program's own folder.
std::filesystem::path ProgramDestination(const std::string& destinationSetting);

// Whose the program file is to replace. A file that the package manager installed is updated by
// the package manager, and a folder that cannot be written cannot take a new program.
enum class ProgramOwner
{
    Ours,
    PackageManager,
    ReadOnlyFolder,
};

struct ProgramPlace
{
    ProgramOwner owner = ProgramOwner::Ours;
    // For the log: the package list that names the file, or why the folder cannot be written.
    std::string detail;
};

// Asks the package manager (dpkg-query --search) whether it installed `program` (by its path as
// it stands and, with /usr merged into /, /bin/... and /usr/bin/... alike) and tests whether its
// folder can be written. Changes nothing; without dpkg-query there is no package manager.
ProgramPlace FindProgramPlace(const std::filesystem::path& program);

// A folder of "<package>.list" files (one installed file a line) that a test stands in for the
// package manager; empty (the default) asks dpkg-query.
std::filesystem::path PackageListFolder();
void SetPackageListFolderForTests(std::filesystem::path folder);

// Replaces `destination` by a file holding `bytes` so that no moment leaves half a program: the
// bytes go to a new file beside the destination (beside the file a link at it points to), which
// is synced, given the old program's permissions (or rwxr-xr-x less the umask) and then renamed
// over it. A destination that the package manager installed is never replaced. On failure the
// destination is as it was, nothing of the new file is left, and `reason` says what went wrong.
bool ReplaceProgramFile(std::string_view bytes, const std::filesystem::path& destination,
                        std::string& reason);

// The folder of the program's own where a new program is downloaded, checked and started from:
// "update" in the data folder, which no other user may enter or change (rwx------, owned by this
// user, no link). Made, or its permissions mended, when it is not so; empty, with `reason`, when
// that cannot be.
std::filesystem::path PrivateUpdateFolder(std::string& reason);

// The largest program an update may bring, 1 GiB: the file is held in memory while it is checked.
inline constexpr std::uint64_t kMaxProgramBytes = std::uint64_t{1} << 30;

// Reads a regular file (not through a link) whole, once, when it holds at most `maxBytes`; false,
// with `reason`, when it cannot be read or is larger (`size` then holds its size, or -1).
bool ReadWholeFile(const std::filesystem::path& file, std::uint64_t maxBytes, std::string& bytes,
                   long long& size, std::string& reason);

// What the start-up's completion of a recorded hand-over came to.
struct HandOverResult
{
    bool tried = false;    // a hand-over was recorded (source and destination both set)
    bool replaced = false; // the program was replaced
    std::string reason;    // why not, when tried and not replaced
};

// Completes the hand-over an update left for this start: when "UpdateSource" and
// "UpdateDestination" are both set, every hand-over value is deleted (the hand-over is tried
// once), the source is read once and, only when its size and SHA-256 are those recorded with the
// hand-over ("UpdateSize", "UpdateSHA256"), those very bytes replace the program. With only one of
// the two set nothing happens and both stay.
HandOverResult CompleteHandOver();

} // namespace fw
