#include "program_replacement.h"

#include "platform/program_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fw {
namespace {

std::string Why(const std::string& what, const std::filesystem::path& file, int error)
{
    return what + " " + file.string() + ": " + std::strerror(error);
}

// Copies every byte from one descriptor to the other; 0 or the errno that stopped it.
int CopyBytes(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += put;
        }
    }
}

std::filesystem::path& TestPackageListFolder()
{
    static std::filesystem::path folder;
    return folder;
}

// The package list in `packageLists` that names one of `paths` on a line of its own, or empty.
std::filesystem::path ListNaming(const std::vector<std::string>& paths,
                                 const std::filesystem::path& packageLists)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(packageLists, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".list")
            continue;
        std::ifstream list(it->path());
        for (std::string line; std::getline(list, line);)
            for (const std::string& path : paths)
                if (line == path)
                    return it->path();
    }
    return {};
}

// dpkg-query reads a path as a pattern: its wildcard characters are escaped to stand for
// themselves.
std::string LiteralPattern(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// What `dpkg-query --search` answers for the path, or empty when no package owns it (or there
// is no dpkg). The package manager's database is its own: it is asked, never read.
std::string DpkgQuerySearch(const std::string& path)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string pattern = LiteralPattern(path);
    std::vector<char*> argv{const_cast<char*>("dpkg-query"), const_cast<char*>("--search"),
                            const_cast<char*>("--"), const_cast<char*>(pattern.c_str()), nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, "dpkg-query", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (got > 0)
                output.append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                break;
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return {};
    // "package[, package...]: path" for each owner; diversions are told on lines of their own.
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        const std::string tail = ": " + path;
        if (line.starts_with("diversion by ") || line.size() <= tail.size() || !line.ends_with(tail))
            continue;
        return line.substr(0, line.size() - tail.size());
    }
    return {};
}

} // namespace

std::filesystem::path PackageListFolder()
{
    return TestPackageListFolder();
}

void SetPackageListFolderForTests(std::filesystem::path folder)
{
    TestPackageListFolder() = std::move(folder);
}

ProgramPlace FindProgramPlace(const std::filesystem::path& program)
{
    std::vector<std::string> paths{program.lexically_normal().string()};
    // With /usr merged, a package may list /usr/bin/fretwise as /bin/fretwise, and the other way.
    constexpr std::string_view kUsr = "/usr/";
    if (paths.front().starts_with(kUsr))
        paths.push_back(paths.front().substr(kUsr.size() - 1));
    else if (program.is_absolute())
        paths.push_back("/usr" + paths.front());
    if (!PackageListFolder().empty()) {
        if (const std::filesystem::path list = ListNaming(paths, PackageListFolder()); !list.empty())
            return {ProgramOwner::PackageManager, list.string()};
    } else {
        for (const std::string& path : paths)
            if (const std::string owner = DpkgQuerySearch(path); !owner.empty())
                return {ProgramOwner::PackageManager, "dpkg-query: " + owner + ": " + path};
    }
    const std::filesystem::path folder = program.parent_path();
    if (::access(folder.c_str(), W_OK) != 0)
        return {ProgramOwner::ReadOnlyFolder, Why("Cannot write into the program's folder", folder, errno)};
    return {};
}

std::filesystem::path ProgramDestination(const std::string& destinationSetting)
{
    const std::filesystem::path named(destinationSetting);
    if (named.is_absolute())
        return named;
    return platform::ProgramFile().parent_path() / named.filename();
}

bool ReplaceProgramFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                        std::string& reason)
{
    if (destination.filename().empty()) {
        reason = "No program file to replace: " + destination.string();
        return false;
    }
    if (const ProgramPlace place = FindProgramPlace(destination);
        place.owner == ProgramOwner::PackageManager) {
        reason = "The package manager installed " + destination.string() + " (" + place.detail + ")";
        return false;
    }
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        reason = Why("Cannot read", source, errno);
        return false;
    }
    struct stat old
    {};
    mode_t mode = 0755;
    if (::stat(destination.c_str(), &old) == 0)
        mode = old.st_mode & 07777;

    std::filesystem::path temporary = destination;
    temporary += ".new-" + std::to_string(::getpid());
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        reason = Why("Cannot write into the program's folder", destination.parent_path(), errno);
        ::close(in);
        return false;
    }
    int error = CopyBytes(in, out);
    ::close(in);
    if (error == 0 && ::fchmod(out, mode) != 0)
        error = errno;
    if (error == 0 && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), destination.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        reason = Why("Cannot replace", destination, error);
        return false;
    }
    // The rename itself lasts only once the folder is synced.
    const int folder = ::open(destination.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace fw
