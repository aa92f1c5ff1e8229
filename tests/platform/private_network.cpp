/*
 * Moves the process into namespaces of its own while static objects are initialised, then brings
 * up the loopback there. The outcome is kept in one constant that InPrivateNetwork reports.
 */
#include "private_network.h"

#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fw::test {
namespace {

bool WriteProcFile(const char* file, const std::string& text)
{
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

bool LoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    // Adds to the flags just read, so the others stay set.
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return ok;
}

bool Enter()
{
    // Read before unshare: inside a new user namespace without a map, both ids would show as the
    // overflow id.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) == 0) {
        // The kernel lets an unprivileged process write gid_map only after setgroups is denied.
        WriteProcFile("/proc/self/setgroups", "deny");
        // For uid 1000 the text is "0 1000 1": one id, seen as root inside.
        if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    } else if (uid != 0 || ::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        return false;
    }
    // Mounts made by the tests stay inside.
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    return LoopbackUp();
}

const bool g_inPrivateNetwork = Enter();

} // namespace

bool InPrivateNetwork()
{
    return g_inPrivateNetwork;
}

} // namespace fw::test
