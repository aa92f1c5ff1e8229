#pragma once

// What a test needs to be an ordinary user as far as scheduling goes, in a child process of its
// own: limits set and CAP_SYS_NICE taken away, so that even root may no longer make a thread
// real-time by itself.
#include <functional>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fw::test {

inline bool SetLimit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    return ::setrlimit(resource, &limit) == 0;
}

inline bool HasNiceCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    return ::syscall(SYS_capget, &header, data) == 0 &&
           (data[CAP_SYS_NICE / 32].effective & (1u << (CAP_SYS_NICE % 32))) != 0;
}

inline bool DropNiceCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned bit = 1u << (CAP_SYS_NICE % 32);
    auto& word = data[CAP_SYS_NICE / 32];
    word.effective &= ~bit;
    word.permitted &= ~bit;
    word.inheritable &= ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Runs `work` in a child process that may neither set real-time scheduling nor a better nice
// level itself (RLIMIT_RTPRIO and RLIMIT_NICE 0, no CAP_SYS_NICE); its exit status, -1 when it
// did not end normally or could not be set up.
inline int RunAsOrdinaryUser(const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (!SetLimit(RLIMIT_RTPRIO, 0) || !SetLimit(RLIMIT_NICE, 0) || !DropNiceCapability())
            ::_exit(126);
        ::_exit(work());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 126)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace fw::test
