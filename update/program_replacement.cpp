#include "program_replacement.h"

#include "logic/config_file.h"
#include "logic/config_numbers.h"
#include "platform/path_mapping.h"
#include "platform/program_file.h"
#include "platform/replacement_file.h"
#include "support/settings_store.h"
#include "update_signature.h"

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

// The error number is passed in, because later system calls may change errno.
std::string Why(const std::string& what, const std::filesystem::path& file, int error)
{
    return what + " " + file.string() + ": " + std::strerror(error);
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
    // A folder that cannot be opened sets ec and ends the loop at once, which counts as no package
    // naming the program.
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
    // Only the last part of a relative setting is used, so "a/b" means "b" beside the running
    // program.
    return platform::ProgramFile().parent_path() / named.filename();
}

bool ReplaceProgramFile(std::string_view bytes, const std::filesystem::path& destination, std::string& reason)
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
    platform::ReplacementFile file(destination, 0755);
    if (const int error = file.Open()) {
        reason = Why("Cannot write into the program's folder",
                     platform::FinalTarget(destination).parent_path(), error);
        return false;
    }
    int error = file.Write(bytes);
    if (error == 0)
        error = file.Commit();
    if (error != 0) {
        file.Discard();
        reason = Why("Cannot replace", destination, error);
        return false;
    }
    return true;
}

std::filesystem::path PrivateUpdateFolder(std::string& reason)
{
    const std::filesystem::path data = platform::DataFolder();
    const std::filesystem::path folder = data / "update";
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = Why("Cannot make", folder, errno);
        return {};
    }
    // Whatever was there already must be a folder of this user's that nobody else can change.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        reason = Why("Cannot open", folder, errno);
        return {};
    }
    struct stat st
    {};
    int error = ::fstat(fd, &st) != 0 ? errno : 0;
    if (error == 0 && st.st_uid != ::geteuid())
        error = EPERM;
    if (error == 0 && (st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        error = errno;
    ::close(fd);
    if (error != 0) {
        reason = Why("Cannot keep private", folder, error);
        return {};
    }
    return folder;
}

bool ReadWholeFile(const std::filesystem::path& file, std::uint64_t maxBytes, std::string& bytes,
                   long long& size, std::string& reason)
{
    bytes.clear();
    size = -1;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        reason = Why("Cannot read", file, errno);
        return false;
    }
    struct stat st
    {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = "Cannot read " + file.string() + ": not a file";
        ::close(fd);
        return false;
    }
    size = static_cast<long long>(st.st_size);
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        reason = file.string() + " holds " + std::to_string(size) + " bytes, more than " +
                 std::to_string(maxBytes);
        ::close(fd);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            reason = got < 0 ? Why("Cannot read", file, errno)
                             : "Cannot read " + file.string() + ": it got shorter";
            ::close(fd);
            bytes.clear();
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    // One byte more would mean that it grew while being read: the bytes are not the file's.
    char extra = 0;
    const ssize_t more = ::read(fd, &extra, 1);
    ::close(fd);
    if (more != 0) {
        reason = "Cannot read " + file.string() + ": it changed while being read";
        bytes.clear();
        return false;
    }
    return true;
}

HandOverResult CompleteHandOver()
{
    HandOverResult result;
    std::string source;
    std::string destination;
    if (!GetRegistryString(kProductKey, kUpdateSourceSetting, source) ||
        !GetRegistryString(kProductKey, kUpdateDestinationSetting, destination))
        return result;
    result.tried = true;
    std::string sizeText;
    std::string sha256;
    GetRegistryString(kProductKey, kUpdateSizeSetting, sizeText);
    GetRegistryString(kProductKey, kUpdateSha256Setting, sha256);
    // The hand-over is tried once: the values go whether or not the replace works, and a failed
    // one leaves the old program as it was.
    for (const char* name : kHandOverSettings)
        DeleteRegistryValue(kProductKey, name);

    const std::filesystem::path sourceFile = platform::MapPath(source);
    const long long recordedSize = LeadingWholeNumber(sizeText);
    std::string bytes;
    long long size = -1;
    if (!ReadWholeFile(sourceFile, kMaxProgramBytes, bytes, size, result.reason))
        return result;
    if (sizeText.empty() || sha256.size() != 64) {
        result.reason = "No size and SHA-256 of the checked program were recorded with the hand-over of " +
                        sourceFile.string();
        return result;
    }
    if (size != recordedSize) {
        result.reason = sourceFile.string() + " holds " + std::to_string(size) + " bytes, not the " +
                        std::to_string(recordedSize) + " that were checked";
        return result;
    }
    if (Sha256Hex(bytes) != sha256) {
        result.reason = sourceFile.string() + " is not the program that was checked (its SHA-256 differs)";
        return result;
    }
    result.replaced = ReplaceProgramFile(bytes, ProgramDestination(destination), result.reason);
    return result;
}

} // namespace fw
