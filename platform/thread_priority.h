#pragma once

#include <string>
#include <string_view>

// Running a thread ahead of ordinary work, as Linux audio programs do: real-time scheduling where
// the process may set it itself, else real-time granted by RealtimeKit over the system bus, else
// the best nice level the user may set.
namespace fw::platform {

enum class ThreadPriority
{
    Normal,      // no raise was allowed: the thread competes with every other one
    Nice,        // a better nice level than the process's, as far as the user may go
    RealtimeKit, // real-time (SCHED_FIFO), granted by RealtimeKit for this thread
    RealTime,    // real-time (SCHED_FIFO), set by the thread itself (root, CAP_SYS_NICE or RLIMIT_RTPRIO)
};

inline bool IsRealTime(ThreadPriority priority)
{
    return priority == ThreadPriority::RealtimeKit || priority == ThreadPriority::RealTime;
}

// What a thread got, with its nice level afterwards.
struct PriorityGranted
{
    ThreadPriority priority = ThreadPriority::Normal;
    int niceLevel = 0;
};

// "real-time", "real-time (RealtimeKit)", "nice -5", "normal (nice 0)".
std::string PriorityText(const PriorityGranted& granted);

// Raises the calling thread, trying in this order:
// 1. SCHED_FIFO at `realtimePriority`, which works for root, with CAP_SYS_NICE or where the
//    user's RLIMIT_RTPRIO allows it (the audio group's limits);
// 2. RealtimeKit's MakeThreadRealtime for this thread, at most at the service's
//    MaxRealtimePriority; RealtimeKit only serves a process whose RLIMIT_RTTIME (the CPU time a
//    real-time thread may take without blocking) is no more than its RTTimeUSecMax, so the
//    process's limit is lowered to that first, for good;
// 3. the lowest nice level that RLIMIT_NICE (or CAP_SYS_NICE) allows, when that is better than
//    the thread's.
// The RealtimeKit request waits for the bus for half a second at most. A process that
// RealtimeKit refused, or that has no bus or no such service, does not ask it again.
PriorityGranted RaiseThreadPriority(int realtimePriority = 1);

// The bus RealtimeKit is asked on: a D-Bus address such as "unix:path=/run/test/bus" (tests with a
// service of their own), or empty for the system bus (the default). Forgets a refusal.
void SetRealtimeKitBusAddress(std::string address);

} // namespace fw::platform
