#include "ordinary_user.h"
#include "platform/periodic_timer.h"
#include "platform/test_environment.h"
#include "platform/thread_priority.h"
#include "private_bus.h"

#include <array>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fw::platform {
namespace {

constexpr int kSetUpFailed = 77;
constexpr int kThreads = 2;

// What a child process that may not make itself real-time got for two threads, one after the
// other.
struct Outcome
{
    std::array<ThreadPriority, kThreads> priority{};
    std::array<int, kThreads> nice{};
    std::array<long, kThreads> thread{};
    std::array<int, kThreads> policy{};
    rlim_t rttimeSoft = 0;
    rlim_t rttimeHard = 0;
};

struct Limits
{
    rlim_t rtprio = 0;       // RLIMIT_RTPRIO: 0 as for most users, more as for the audio group
    rlim_t nice = 0;         // RLIMIT_NICE: 0 as for most users
    bool capability = false; // CAP_SYS_NICE kept, as for root
};

// Runs the raise for two new threads in a child process with these limits (and without
// CAP_SYS_NICE unless they keep it), asking RealtimeKit on `bus`; nothing when the child could not be set up
// so (an ordinary user cannot raise its own limits).
std::optional<Outcome> RaiseInChild(const Limits& limits, const std::string& bus, int realtimePriority = 1)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        if (!test::SetLimit(RLIMIT_RTPRIO, limits.rtprio) || !test::SetLimit(RLIMIT_NICE, limits.nice) ||
            (!limits.capability && !test::DropNiceCapability()))
            ::_exit(kSetUpFailed);
        SetRealtimeKitBusAddress(bus);
        Outcome outcome;
        for (int k = 0; k < kThreads; ++k) {
            std::thread([&] {
                const PriorityGranted granted = RaiseThreadPriority(realtimePriority);
                outcome.priority[k] = granted.priority;
                outcome.nice[k] = granted.niceLevel;
                outcome.thread[k] = ::syscall(SYS_gettid);
                outcome.policy[k] = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
            }).join();
        }
        rlimit rttime{};
        ::getrlimit(RLIMIT_RTTIME, &rttime);
        outcome.rttimeSoft = rttime.rlim_cur;
        outcome.rttimeHard = rttime.rlim_max;
        const bool written =
            ::write(pipe[1], &outcome, sizeof outcome) == static_cast<ssize_t>(sizeof outcome);
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    Outcome outcome;
    const bool read = ::read(pipe[0], &outcome, sizeof outcome) == static_cast<ssize_t>(sizeof outcome);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return outcome;
}

std::string Request(long thread, int priority, long long rttime, bool granted)
{
    return "MakeThreadRealtime thread=" + std::to_string(thread) + " priority=" + std::to_string(priority) +
           " rttime=" + std::to_string(rttime) + (granted ? " granted" : " refused");
}

class ThreadPriorityTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (bus.Address().empty())
            GTEST_SKIP() << "no dbus-daemon to run a private bus with";
    }

    // The outcome, or a skip when this machine cannot make a child with these limits.
    Outcome Raise(const Limits& limits, const std::string& address, int realtimePriority = 1)
    {
        const std::optional<Outcome> outcome = RaiseInChild(limits, address, realtimePriority);
        if (!outcome) {
            ADD_FAILURE() << "the child could not run";
            return {};
        }
        return *outcome;
    }

    // An ordinary user cannot raise its own limits: those cases are left to a machine where the
    // tests run with CAP_SYS_RESOURCE.
    bool MayRaiseLimits()
    {
        rlimit nice{};
        ::getrlimit(RLIMIT_NICE, &nice);
        const rlimit raised{nice.rlim_max == RLIM_INFINITY ? nice.rlim_max : nice.rlim_max + 1,
                            nice.rlim_max == RLIM_INFINITY ? nice.rlim_max : nice.rlim_max + 1};
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(::setrlimit(RLIMIT_NICE, &raised) == 0 ? 0 : 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string NoBus() const { return "unix:path=" + (env.Root() / "no-bus").string(); }

    test::TestEnvironment env;
    test::PrivateBus bus{env.Root()};
};

// Real-time that the process may set itself comes first: RealtimeKit is not asked, and the
// process's RLIMIT_RTTIME stays as it was.
TEST_F(ThreadPriorityTest, AThreadThatMaySetRealTimeItselfAsksNoOne)
{
    ASSERT_TRUE(bus.StartRealtimeKit("grant", 20, 200000));
    rlimit before{};
    ::getrlimit(RLIMIT_RTTIME, &before);
    struct Case
    {
        const char* what;
        Limits limits;
        bool needsRaisedLimits;
    };
    const Case cases[] = {
        {"root, or CAP_SYS_NICE", {.capability = true}, false},
        {"the audio group's RLIMIT_RTPRIO", {.rtprio = 10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRaisedLimits && !MayRaiseLimits()) {
            std::printf("not run here (the tests may not raise their limits): %s\n", c.what);
            continue;
        }
        const Outcome outcome = Raise(c.limits, bus.Address());
        for (int k = 0; k < kThreads; ++k) {
            EXPECT_EQ(outcome.priority[k], ThreadPriority::RealTime);
            EXPECT_EQ(outcome.policy[k], SCHED_FIFO);
        }
        EXPECT_EQ(outcome.rttimeHard, before.rlim_max);
    }
    EXPECT_TRUE(bus.Requests().empty());
}

TEST_F(ThreadPriorityTest, RealtimeKitIsAskedForEachThreadWithItsLimitSetFirst)
{
    if (!test::HasNiceCapability())
        GTEST_SKIP() << "the fake service cannot make a thread real-time without CAP_SYS_NICE";
    // A limit of its own, so that the program's default of 200 ms would show.
    ASSERT_TRUE(bus.StartRealtimeKit("grant", 5, 150000));
    for (int asked : {1, 10}) {
        SCOPED_TRACE(asked);
        const std::size_t before = bus.Requests().size();
        const Outcome outcome = Raise({}, bus.Address(), asked);
        const int priority = std::min(asked, 5);
        for (int k = 0; k < kThreads; ++k) {
            EXPECT_EQ(outcome.priority[k], ThreadPriority::RealtimeKit);
            EXPECT_EQ(outcome.policy[k], SCHED_FIFO);
        }
        EXPECT_EQ(outcome.rttimeSoft, 150000u);
        EXPECT_EQ(outcome.rttimeHard, 150000u);
        const std::vector<std::string> expected{
            "get MaxRealtimePriority",
            "get RTTimeUSecMax",
            Request(outcome.thread[0], priority, 150000, true),
            "get MaxRealtimePriority",
            "get RTTimeUSecMax",
            Request(outcome.thread[1], priority, 150000, true),
        };
        const std::vector<std::string> requests = bus.Requests();
        EXPECT_EQ(
            std::vector<std::string>(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end()),
            expected);
    }
}

// Without real-time, the best nice level the user may set; a refusal of RealtimeKit is not asked
// again.
TEST_F(ThreadPriorityTest, WithoutRealTimeTheBestNiceLevelTheUserMaySet)
{
    const int startingNice = ::getpriority(PRIO_PROCESS, 0);
    struct Case
    {
        const char* what;
        const char* service; // nullptr: none on the bus
        bool onBus;          // false: no bus at that address
        rlim_t niceLimit;
        ThreadPriority priority;
        int nice;
        std::size_t requests; // MakeThreadRealtime calls the service saw
    };
    const Case cases[] = {
        // Without a nice limit the threads keep the nice level the tests started with (a test run
        // may itself be started with nice).
        {"RealtimeKit refuses, asked once", "refuse", true, 0, ThreadPriority::Normal, startingNice, 1},
        {"no RealtimeKit on the bus", nullptr, true, 0, ThreadPriority::Normal, startingNice, 0},
        {"no bus at all", nullptr, false, 0, ThreadPriority::Normal, startingNice, 0},
        {"RealtimeKit refuses, a nice limit", "refuse", true, 25, ThreadPriority::Nice, -5, 1},
        {"no bus, a nice limit", nullptr, false, 25, ThreadPriority::Nice, -5, 0},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.niceLimit > 0 && !MayRaiseLimits()) {
            std::printf("not run here (the tests may not raise their limits): %s\n", c.what);
            continue;
        }
        const std::filesystem::path folder = env.Root() / ("case" + std::to_string(number++));
        std::filesystem::create_directories(folder);
        test::PrivateBus ownBus(folder);
        if (c.service != nullptr) {
            ASSERT_TRUE(ownBus.StartRealtimeKit(c.service, 20, 200000));
        }
        rlimit before{};
        ::getrlimit(RLIMIT_RTTIME, &before);
        const Outcome outcome = Raise({.nice = c.niceLimit}, c.onBus ? ownBus.Address() : NoBus());
        for (int k = 0; k < kThreads; ++k) {
            EXPECT_EQ(outcome.priority[k], c.priority);
            EXPECT_EQ(outcome.nice[k], c.nice);
            EXPECT_EQ(outcome.policy[k], SCHED_OTHER);
        }
        // Lowered for a service that was asked; without one it stays.
        if (c.service == nullptr) {
            EXPECT_EQ(outcome.rttimeHard, before.rlim_max);
        }
        std::size_t requests = 0;
        for (const std::string& line : ownBus.Requests())
            requests += line.starts_with("MakeThreadRealtime") ? 1 : 0;
        EXPECT_EQ(requests, c.requests);
    }
}

TEST(ThreadPriorityText, NamesWhatWasGranted)
{
    EXPECT_EQ(PriorityText({ThreadPriority::RealTime, 0}), "real-time");
    EXPECT_EQ(PriorityText({ThreadPriority::RealtimeKit, 0}), "real-time (RealtimeKit)");
    EXPECT_EQ(PriorityText({ThreadPriority::Nice, -11}), "nice -11");
    EXPECT_EQ(PriorityText({ThreadPriority::Normal, 0}), "normal (nice 0)");
}

// The timer's thread reports what it got before its first tick.
TEST(TimerPriority, EachTimerThreadReportsItsPriorityBeforeItsFirstTick)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    const TimerId id = SetPeriodicTimer(
        5, 0,
        [&] {
            std::lock_guard lock(mutex);
            events.push_back("tick");
            changed.notify_all();
        },
        [&](const PriorityGranted&) {
            std::lock_guard lock(mutex);
            events.push_back("priority");
            changed.notify_all();
        });
    ASSERT_NE(id, 0u);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return events.size() >= 2; });
    }
    KillTimer(id);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "priority");
    EXPECT_EQ(events[1], "tick");
}

} // namespace
} // namespace fw::platform
