/*
 * Turns Windows path text into Linux paths by sorting it into two cases. Drive-rooted text loses
 * its drive and leading separators and is joined to a root folder; other text only has its
 * backslashes turned. The root comes from the environment at each call, so no state is kept here.
 */
#include "platform/path_mapping.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace fw::platform {
namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool HasDrive(std::string_view path)
{
    return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

// An empty HOME counts as unset; the user database comes next, then "/", so the result is never
// empty.
std::filesystem::path HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::string WithSlashes(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

// Relative values are invalid by the XDG rules and are ignored, as every desktop program does.
std::filesystem::path XdgFolder(const char* variable, const char* fallback)
{
    const char* xdg = std::getenv(variable);
    // An empty value also takes the fallback, since its first character is the terminating NUL.
    std::filesystem::path base =
        xdg && xdg[0] == '/' ? std::filesystem::path(xdg) : HomeFolder() / ".local" / fallback;
    return base / "fretwise";
}

} // namespace

std::filesystem::path DataFolder()
{
    return XdgFolder("XDG_DATA_HOME", "share");
}

std::filesystem::path StateFolder()
{
    return XdgFolder("XDG_STATE_HOME", "state");
}

bool IsDriveRooted(std::string_view path)
{
    if (HasDrive(path))
        return true;
    // A second separator marks a network path, which must keep both.
    return path.size() >= 1 && path[0] == '\\' && !(path.size() >= 2 && IsSeparator(path[1]));
}

std::filesystem::path MapPath(std::string_view windowsPath)
{
    return MapPath(windowsPath, DataFolder());
}

std::filesystem::path MapPath(std::string_view windowsPath, const std::filesystem::path& driveRoot)
{
    if (!IsDriveRooted(windowsPath))
        return WithSlashes(windowsPath);
    std::string_view rest = HasDrive(windowsPath) ? windowsPath.substr(2) : windowsPath;
    // Appending a path that starts with "/" would discard driveRoot, so "D:\Data" must shrink to
    // "Data" first.
    while (!rest.empty() && IsSeparator(rest.front()))
        rest.remove_prefix(1);
    std::filesystem::path mapped = driveRoot;
    // For "C:\" nothing is left, and appending an empty path would add a trailing slash.
    if (!rest.empty())
        mapped /= WithSlashes(rest);
    return mapped;
}

} // namespace fw::platform
