/*
 * Moves the whole process into a network namespace of its own and switches the loopback interface
 * on, all while one static string is initialised. EnterPrivateNetwork does the work and returns an
 * empty string or the failed step with its errno text. PrivateNetworkError only hands out that
 * stored result, so calling it again tries nothing anew.
 */
#include "private_network.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fw::test {
namespace {

bool WriteProcFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A short write counts as a failure, since the kernel takes a mapping only as one whole write.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

std::string Failed(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

std::string EnterPrivateNetwork()
{
    // Both ids are read before unshare, because in a new user namespace without a mapping they
    // read as the overflow ids.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNET) != 0) {
        if (errno != EPERM)
            return Failed("unshare(CLONE_NEWNET)");
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return Failed("unshare(CLONE_NEWUSER | CLONE_NEWNET)");
        // Without a mapping of its own user the process could not create a file.
        if (!WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return Failed("mapping the user into the new namespace");
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Failed("socket");
    // The zeroed struct and the copy limit of IFNAMSIZ - 1 keep the name terminated.
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    // The message is built before the close, which could change errno.
    std::string error = up ? std::string() : Failed("bringing up the loopback interface");
    ::close(fd);
    return error;
}

const std::string g_error = EnterPrivateNetwork();

} // namespace

const std::string& PrivateNetworkError()
{
    return g_error;
}

} // namespace fw::test
