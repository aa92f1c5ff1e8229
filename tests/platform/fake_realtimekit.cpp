// A stand-in for RealtimeKit on a test's private bus, so that the timer's request can be tested
// on any machine:
//
//   fw_fake_realtimekit ADDRESS LOG grant|refuse MAX_PRIORITY RTTIME_USEC
//
// It owns org.freedesktop.RealtimeKit1 on the bus at ADDRESS, offers the service's two limits as
// properties and MakeThreadRealtime, and writes one line to LOG for everything it is asked:
//
//   get MaxRealtimePriority
//   get RTTimeUSecMax
//   MakeThreadRealtime thread=TID priority=P rttime=USEC|unlimited granted|refused
//
// As RealtimeKit does, it refuses a caller whose RLIMIT_RTTIME is above RTTIME_USEC, a priority
// above MAX_PRIORITY and a thread of another process; "grant" then makes the thread SCHED_FIFO
// (which needs CAP_SYS_NICE here), "refuse" refuses every request. It prints "ready" once it owns
// the name and runs until it is ended with SIGTERM.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace {

struct Service
{
    FILE* log = nullptr;
    bool grant = false;
    std::int32_t maxPriority = 0;
    std::int64_t rttimeUsec = 0;
};

volatile std::sig_atomic_t g_stop = 0;

void Write(Service& service, const std::string& line)
{
    std::fprintf(service.log, "%s\n", line.c_str());
    std::fflush(service.log);
}

int GetMaxPriority(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data,
                   sd_bus_error*)
{
    auto& service = *static_cast<Service*>(data);
    Write(service, "get MaxRealtimePriority");
    return sd_bus_message_append(reply, "i", service.maxPriority);
}

int GetRttime(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data,
              sd_bus_error*)
{
    auto& service = *static_cast<Service*>(data);
    Write(service, "get RTTimeUSecMax");
    return sd_bus_message_append(reply, "x", service.rttimeUsec);
}

// The caller's RLIMIT_RTTIME hard limit, as RealtimeKit reads it.
bool CallerRttime(sd_bus_message* message, pid_t& pid, rlimit& limit)
{
    sd_bus_creds* creds = nullptr;
    if (sd_bus_query_sender_creds(message, SD_BUS_CREDS_PID, &creds) < 0)
        return false;
    const bool known = sd_bus_creds_get_pid(creds, &pid) >= 0;
    sd_bus_creds_unref(creds);
    return known && ::prlimit(pid, RLIMIT_RTTIME, nullptr, &limit) == 0;
}

bool ThreadOf(pid_t pid, std::uint64_t thread)
{
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread);
    return ::access(task.c_str(), F_OK) == 0;
}

int MakeThreadRealtime(sd_bus_message* message, void* data, sd_bus_error* error)
{
    auto& service = *static_cast<Service*>(data);
    std::uint64_t thread = 0;
    std::uint32_t priority = 0;
    int r = sd_bus_message_read(message, "tu", &thread, &priority);
    if (r < 0)
        return r;
    pid_t pid = 0;
    rlimit limit{};
    const bool limitKnown = CallerRttime(message, pid, limit);
    const bool limited = limitKnown && limit.rlim_max != RLIM_INFINITY &&
                         limit.rlim_max <= static_cast<rlim_t>(service.rttimeUsec);
    bool granted = service.grant && limited && priority >= 1 &&
                   priority <= static_cast<std::uint32_t>(service.maxPriority) && ThreadOf(pid, thread);
    if (granted) {
        sched_param param{};
        param.sched_priority = static_cast<int>(priority);
        granted =
            ::sched_setscheduler(static_cast<pid_t>(thread), SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
    }
    Write(service, "MakeThreadRealtime thread=" + std::to_string(thread) +
                       " priority=" + std::to_string(priority) + " rttime=" +
                       (!limitKnown                       ? std::string("unknown")
                        : limit.rlim_max == RLIM_INFINITY ? std::string("unlimited")
                                                          : std::to_string(limit.rlim_max)) +
                       (granted ? " granted" : " refused"));
    if (!granted)
        return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "refused");
    return sd_bus_reply_method_return(message, nullptr);
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("MaxRealtimePriority", "i", GetMaxPriority, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("RTTimeUSecMax", "x", GetRttime, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("MakeThreadRealtime", "tu", "", MakeThreadRealtime, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: fw_fake_realtimekit ADDRESS LOG grant|refuse MAX_PRIORITY RTTIME_USEC\n");
        return 2;
    }
    Service service;
    service.log = std::fopen(argv[2], "a");
    service.grant = std::strcmp(argv[3], "grant") == 0;
    service.maxPriority = static_cast<std::int32_t>(std::atoi(argv[4]));
    service.rttimeUsec = std::atoll(argv[5]);
    if (service.log == nullptr)
        return 1;
    std::signal(SIGTERM, [](int) { g_stop = 1; });

    sd_bus* bus = nullptr;
    int r = sd_bus_new(&bus);
    if (r >= 0)
        r = sd_bus_set_address(bus, argv[1]);
    if (r >= 0)
        r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0)
        r = sd_bus_start(bus);
    if (r >= 0)
        r = sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/RealtimeKit1",
                                     "org.freedesktop.RealtimeKit1", kVtable, &service);
    if (r >= 0)
        r = sd_bus_request_name(bus, "org.freedesktop.RealtimeKit1", 0);
    if (r < 0) {
        std::fprintf(stderr, "fw_fake_realtimekit: %s\n", std::strerror(-r));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (!g_stop) {
        r = sd_bus_process(bus, nullptr);
        if (r < 0)
            break;
        if (r == 0)
            sd_bus_wait(bus, 100000);
    }
    sd_bus_flush_close_unref(bus);
    std::fclose(service.log);
    return 0;
}
