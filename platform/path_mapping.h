#pragma once

#include <filesystem>
#include <string_view>

// Windows paths take their Linux form here, and only here.
namespace fw::platform {

// The program's data folder, which stands for the root of every drive: $XDG_DATA_HOME/fretwise,
// or ~/.local/share/fretwise when XDG_DATA_HOME is unset or not an absolute path. Read from the
// environment on every call; never creates anything.
std::filesystem::path DataFolder();

// The program's state folder, where its log lies: $XDG_STATE_HOME/fretwise, or
// ~/.local/state/fretwise when XDG_STATE_HOME is unset or not an absolute path. Read from the
// environment on every call; never creates anything.
std::filesystem::path StateFolder();

// True when `path` names something on a drive root: it holds a drive ("C:", "C:\x", "C:x") or
// begins with a single backslash ("\FRW.log"). Such paths lie under DataFolder().
bool IsDriveRooted(std::string_view path);

// The Linux form of a Windows path:
// - drive-rooted paths (see IsDriveRooted) lie under DataFolder(), whatever the drive letter:
//   "C:" and "C:\" are the data folder itself, "D:\Data\Logs" is <data>/Data/Logs;
// - every backslash becomes a slash;
// - a POSIX absolute path ("/var/tmp/x") and a relative path ("crd\a.crd") keep their place;
//   a network path "\\server\share\x" becomes "//server/share/x".
// Pure text work: never touches the file system.
std::filesystem::path MapPath(std::string_view windowsPath);
// The same with drive-rooted paths under `driveRoot` instead of the data folder (the log's files
// lie under StateFolder()).
std::filesystem::path MapPath(std::string_view windowsPath, const std::filesystem::path& driveRoot);

} // namespace fw::platform
