#include "platform/new_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fw::platform {
namespace {

// The process's umask, read without changing it: umask() sets it for every thread at once,
// and downloads run on worker threads.
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    return 022;
}

class Folder
{
public:
    explicit Folder(const std::filesystem::path& path)
        : m_fd(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {}
    ~Folder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool IsSinglePathComponent(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

int CreateNewFileIn(const std::filesystem::path& folder, std::string_view name, int& error, mode_t mode)
{
    error = 0;
    if (!IsSinglePathComponent(name)) {
        error = EINVAL;
        return -1;
    }
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            error = ec.value();
            return -1;
        }
    }
    const Folder dir(folder);
    if (dir.Fd() < 0) {
        error = errno;
        return -1;
    }
    const std::string file(name);
    const int fd =
        ::openat(dir.Fd(), file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // The entry of that name in this folder must be the file just opened.
    struct stat opened
    {};
    struct stat entry
    {};
    if (::fstat(fd, &opened) != 0 || ::fstatat(dir.Fd(), file.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
        opened.st_dev != entry.st_dev || opened.st_ino != entry.st_ino || !S_ISREG(opened.st_mode)) {
        error = EEXIST;
        ::close(fd);
        return -1;
    }
    return fd;
}

int WriteAllBytes(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int CreateTemporaryBeside(const std::filesystem::path& file, std::filesystem::path& temporary, int& error)
{
    error = 0;
    std::string name = file.string() + ".partXXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // mkstemp makes the file for its owner alone; a download is a file like any other.
    if (::fchmod(fd, 0666 & ~CurrentUmask()) != 0) {
        error = errno;
        ::close(fd);
        ::unlink(name.c_str());
        return -1;
    }
    temporary = name;
    return fd;
}

int PublishFile(const std::filesystem::path& temporary, const std::filesystem::path& file, bool replace)
{
    if (replace)
        return ::rename(temporary.c_str(), file.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link, which never replaces either, then the
    // temporary name goes.
    if (::link(temporary.c_str(), file.c_str()) != 0)
        return errno;
    ::unlink(temporary.c_str());
    return 0;
}

} // namespace fw::platform
