#pragma once

#include <filesystem>
#include <string>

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

// Replaces `destination` by a copy of `source` so that no moment leaves half a program: the
// copy goes to a new file beside the destination, is synced, given the old program's permissions
// (or rwxr-xr-x) and then renamed over it. A destination that the package manager installed is
// never replaced. On failure the destination is as it was, nothing of the copy is left, and
// `reason` says what went wrong.
bool ReplaceProgramFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                        std::string& reason);

} // namespace fw
