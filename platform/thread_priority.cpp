/*
 * Raises the calling thread's scheduling as far as the system allows, from the strongest means to
 * the weakest. RaiseThreadPriority tries SCHED_FIFO directly, then asks RealtimeKit over D-Bus,
 * then lowers the nice level, and stops at the first that works. The D-Bus step uses a bus address
 * guarded by a mutex and an atomic flag that remembers a failure, so later threads skip the bus
 * until SetRealtimeKitBusAddress clears the flag.
 */
#include "platform/thread_priority.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace fw::platform {
namespace {

constexpr const char* kKitService = "org.freedesktop.RealtimeKit1";
constexpr const char* kKitPath = "/org/freedesktop/RealtimeKit1";
constexpr const char* kKitInterface = "org.freedesktop.RealtimeKit1";
constexpr std::uint64_t kBusTimeoutUsec = 500000;
// RealtimeKit's own defaults, for a service too old to tell its limits.
constexpr std::int64_t kKitDefaultRttimeUsec = 200000;
constexpr std::int32_t kKitDefaultMaxPriority = 20;
// The best nice level there is.
constexpr int kHighestNice = -20;

std::mutex g_busMutex;
std::string g_busAddress; // empty: the system bus
std::atomic<bool> g_kitRefused{false};

// The kernel's id of the thread, not its pthread_t: getpriority, setpriority and RealtimeKit take
// this one, and Linux keeps a nice level for each thread.
pid_t ThreadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

bool SetFifo(int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

// The bus of SetRealtimeKitBusAddress, or the system bus; null when there is none.
sd_bus* OpenBus()
{
    std::string address;
    {
        // Copied under the lock, so that the mutex is not held while the connection is made.
        std::lock_guard lock(g_busMutex);
        address = g_busAddress;
    }
    sd_bus* bus = nullptr;
    int r;
    if (address.empty()) {
        r = sd_bus_open_system(&bus);
    } else {
        r = sd_bus_new(&bus);
        if (r >= 0)
            r = sd_bus_set_address(bus, address.c_str());
        // Marks the peer as a message bus, so that starting the connection sends the Hello call;
        // it has to be set before sd_bus_start.
        if (r >= 0)
            r = sd_bus_set_bus_client(bus, 1);
        if (r >= 0)
            r = sd_bus_start(bus);
    }
    if (r >= 0)
        r = sd_bus_set_method_call_timeout(bus, kBusTimeoutUsec);
    if (r < 0) {
        sd_bus_unref(bus);
        return nullptr;
    }
    return bus;
}

// A property of the service into `value`, `fallback` when the service does not have it; false
// when there is no such service on the bus at all.
template <typename T> bool KitProperty(sd_bus* bus, const char* name, char type, T fallback, T& value)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r =
        sd_bus_get_property_trivial(bus, kKitService, kKitPath, kKitInterface, name, &error, type, &value);
    // Only these two errors mean that there is no service. Another failure, such as an unknown
    // property, counts as present with `fallback`. The names are compared before the error is
    // freed.
    const bool absent = r < 0 && (sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
                                  sd_bus_error_has_name(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER));
    sd_bus_error_free(&error);
    if (r < 0)
        value = fallback;
    return !absent;
}

// Lowers the process's RLIMIT_RTTIME to `usec` (soft and hard), as RealtimeKit requires; a lower
// limit stays.
bool LimitRealtimeRun(std::int64_t usec)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_RTTIME, &limit) != 0 || usec <= 0)
        return false;
    rlim_t wanted = static_cast<rlim_t>(usec);
    // An unprivileged process cannot raise its hard limit, so a lower one wins: with `usec` 200000
    // and a hard limit of 150000, both limits become 150000.
    if (limit.rlim_max != RLIM_INFINITY)
        wanted = std::min(wanted, limit.rlim_max);
    if (limit.rlim_cur == wanted && limit.rlim_max == wanted)
        return true;
    limit.rlim_cur = wanted;
    limit.rlim_max = wanted;
    return ::setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

// A failure at any step, also a priority below 1 or a limit that cannot be set, counts as a
// refusal and stops the asking for the whole process.
bool AskRealtimeKit(pid_t thread, int priority)
{
    if (g_kitRefused.load())
        return false;
    sd_bus* bus = OpenBus();
    if (bus == nullptr) {
        g_kitRefused = true;
        return false;
    }
    // Without the service the process's limit stays as it is.
    std::int32_t maxPriority = 0;
    std::int64_t rttime = 0;
    const bool present = KitProperty(bus, "MaxRealtimePriority", 'i', kKitDefaultMaxPriority, maxPriority) &&
                         KitProperty(bus, "RTTimeUSecMax", 'x', kKitDefaultRttimeUsec, rttime);
    // A request for 50 with a service maximum of 20 asks for 20.
    priority = std::min(priority, static_cast<int>(maxPriority));
    bool granted = false;
    if (present && priority >= 1 && LimitRealtimeRun(rttime)) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        // The arguments are variadic, so the casts must fit the signature: "t" reads 64 bits, "u"
        // reads 32.
        const int r = sd_bus_call_method(bus, kKitService, kKitPath, kKitInterface, "MakeThreadRealtime",
                                         &error, nullptr, "tu", static_cast<std::uint64_t>(thread),
                                         static_cast<std::uint32_t>(priority));
        sd_bus_error_free(&error);
        granted = r >= 0;
    }
    sd_bus_flush_close_unref(bus);
    if (!granted)
        g_kitRefused = true;
    return granted;
}

bool RaiseNice(pid_t thread)
{
    // -1 is a valid nice level, so only errno can tell a failure.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    if (errno != 0)
        return false;
    // RLIMIT_NICE n lets the level go down to 20 - n; CAP_SYS_NICE to the best there is.
    rlimit limit{};
    int allowed = current;
    // Capped at 40 before the cast, so an unlimited value gives -20. A limit of 30 gives -10; a
    // limit of 0 gives 20, which is no better than any level.
    if (::getrlimit(RLIMIT_NICE, &limit) == 0)
        allowed = 20 - static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40));
    // The best level is tried first; without the privilege that call fails and the level from
    // RLIMIT_NICE follows.
    for (int level : {kHighestNice, allowed})
        if (level < current && ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread), level) == 0)
            return true;
    return false;
}

} // namespace

std::string PriorityText(const PriorityGranted& granted)
{
    switch (granted.priority) {
    case ThreadPriority::RealTime:
        return "real-time";
    case ThreadPriority::RealtimeKit:
        return "real-time (RealtimeKit)";
    case ThreadPriority::Nice:
        return "nice " + std::to_string(granted.niceLevel);
    case ThreadPriority::Normal:
        break;
    }
    return "normal (nice " + std::to_string(granted.niceLevel) + ")";
}

PriorityGranted RaiseThreadPriority(int realtimePriority)
{
    const pid_t thread = ThreadId();
    ThreadPriority priority = ThreadPriority::Normal;
    if (SetFifo(realtimePriority))
        priority = ThreadPriority::RealTime;
    else if (AskRealtimeKit(thread, realtimePriority))
        priority = ThreadPriority::RealtimeKit;
    else if (RaiseNice(thread))
        priority = ThreadPriority::Nice;
    // The level is read back after the attempts, and 0 stands in when it cannot be read.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    return {priority, errno == 0 ? nice : 0};
}

void SetRealtimeKitBusAddress(std::string address)
{
    std::lock_guard lock(g_busMutex);
    g_busAddress = std::move(address);
    g_kitRefused = false;
}

} // namespace fw::platform
