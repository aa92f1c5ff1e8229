#include "platform/replacement_file.h"

#include "platform/new_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw::platform {
namespace {

int WriteAllAt(int fd, std::string_view bytes, off_t at)
{
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
        at += n;
    }
    return 0;
}

// A name beside `file` that no other writer, in this process or another, picks at the same time.
std::string TemporaryName(const std::filesystem::path& file)
{
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return file.string() + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++) + "." +
           std::to_string(static_cast<unsigned long long>(ticks) % 1000000007ULL);
}

} // namespace

std::filesystem::path FinalTarget(std::filesystem::path file)
{
    // The limit ends the walk when links form a cycle.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st
        {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(file.c_str(), target.data(), target.size());
        // A result that fills the buffer may have been cut short, so it is not followed.
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
            break;
        target.resize(static_cast<std::size_t>(n));
        const std::filesystem::path next(target);
        // A relative link counts from its own folder: /a/link pointing to b/c gives /a/b/c.
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return file;
}

ReplacementFile::ReplacementFile(std::filesystem::path target, mode_t newFileMode)
    : m_target(std::move(target)), m_newFileMode(newFileMode)
{}

ReplacementFile::~ReplacementFile()
{
    Discard();
}

int ReplacementFile::Open()
{
    Discard();
    // Fixed once here, so the temporary file and the rename use the same folder; rename cannot
    // cross file systems.
    m_final = FinalTarget(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryName(m_final);
        // The mode less the umask, as any new file gets; an existing file's own mode comes later.
        m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, m_newFileMode);
        if (m_fd >= 0) {
            m_temp = std::move(name);
            return 0;
        }
        // Only a name already taken is worth another try, as the counter gives a new one.
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int ReplacementFile::Write(std::string_view bytes)
{
    if (m_fd < 0)
        return EBADF;
    return WriteAllBytes(m_fd, bytes);
}

int ReplacementFile::WriteAt(std::uint64_t offset, std::string_view bytes)
{
    if (m_fd < 0)
        return EBADF;
    return WriteAllAt(m_fd, bytes, static_cast<off_t>(offset));
}

int ReplacementFile::Commit()
{
    if (m_fd < 0)
        return EBADF;
    int err = 0;
    struct stat old
    {};
    // The mask drops the file type bits, so 0100644 becomes 0644. With no old file, stat fails and
    // the creation mode stays.
    if (::stat(m_final.c_str(), &old) == 0 && ::fchmod(m_fd, old.st_mode & 07777) != 0)
        err = errno;
    // Synced before the rename, or a power loss could leave the target's name on incomplete data.
    if (!err && ::fsync(m_fd) != 0)
        err = errno;
    if (::close(m_fd) != 0 && !err)
        err = errno;
    // Cleared even if close failed, so Discard cannot close the number again.
    m_fd = -1;
    if (!err && ::rename(m_temp.c_str(), m_final.c_str()) != 0)
        err = errno;
    if (err) {
        Discard();
        return err;
    }
    m_temp.clear();
    const std::filesystem::path folder = m_final.parent_path();
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir); // the rename is done; a failed sync of the folder changes nothing for readers
        ::close(dir);
    }
    return 0;
}

void ReplacementFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

} // namespace fw::platform
