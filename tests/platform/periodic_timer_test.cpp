#include "platform/periodic_timer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace fw::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Records when each tick came, and lets a test wait for a number of ticks.
class TickLog
{
public:
    void Tick()
    {
        std::lock_guard lock(m_mutex);
        m_times.push_back(Clock::now());
        m_changed.notify_all();
    }
    std::vector<Clock::time_point> WaitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_times.size() >= count; });
        return m_times;
    }
    std::size_t Count()
    {
        std::lock_guard lock(m_mutex);
        return m_times.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Clock::time_point> m_times;
};

TEST(PeriodicTimer, ResolutionRangeAndPeriods)
{
    TimerCaps caps;
    ASSERT_EQ(GetTimerCaps(caps), 0);
    EXPECT_EQ(caps.periodMin, 1u);
    EXPECT_GE(caps.periodMax, caps.periodMin);
    EXPECT_EQ(BeginTimerPeriod(caps.periodMin), 0);
    EXPECT_EQ(EndTimerPeriod(caps.periodMin), 0);
    EXPECT_NE(BeginTimerPeriod(0), 0);
    EXPECT_EQ(SetPeriodicTimer(0, 0, [] {}), 0u);
    EXPECT_EQ(SetPeriodicTimer(10, 0, nullptr), 0u);
    EXPECT_NE(KillTimer(987654), 0);
}

// Tick k comes at or after start + k × interval, never before: deadlines are counted from the
// start, so lateness of one tick does not move the next ones.
TEST(PeriodicTimer, TicksAreNeverEarlyAndDoNotDrift)
{
    constexpr auto interval = std::chrono::milliseconds(15);
    TickLog log;
    const Clock::time_point before = Clock::now();
    const TimerId id = SetPeriodicTimer(15, 0, [&] { log.Tick(); });
    ASSERT_NE(id, 0u);
    const auto times = log.WaitFor(12);
    ASSERT_EQ(KillTimer(id), 0);
    for (std::size_t k = 0; k < 12; ++k)
        EXPECT_GE(times[k], before + static_cast<long>(k + 1) * interval) << "tick " << k + 1;
}

// A callback that takes several intervals is not followed by a burst of the ticks it missed:
// there is never more than one tick for each interval that has passed.
TEST(PeriodicTimer, ALateTickIsNotFollowedByABurst)
{
    constexpr auto interval = std::chrono::milliseconds(10);
    TickLog log;
    std::atomic<bool> stalled{false};
    const Clock::time_point before = Clock::now();
    const TimerId id = SetPeriodicTimer(10, 0, [&] {
        if (!stalled.exchange(true))
            std::this_thread::sleep_for(6 * interval);
        log.Tick();
    });
    ASSERT_NE(id, 0u);
    log.WaitFor(5);
    ASSERT_EQ(KillTimer(id), 0);
    const auto times = log.WaitFor(0);
    // A burst would make up the five missed ticks at once, ahead of the intervals that passed.
    const auto intervalsPassed = (times.back() - before) / interval;
    EXPECT_LE(static_cast<long>(times.size()), static_cast<long>(intervalsPassed));
}

TEST(PeriodicTimer, KillWaitsForARunningCallbackAndNoneStartsAfter)
{
    std::atomic<int> running{0};
    std::atomic<int> calls{0};
    const TimerId id = SetPeriodicTimer(2, 0, [&] {
        ++running;
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --running;
    });
    ASSERT_NE(id, 0u);
    while (calls < 3)
        std::this_thread::yield();
    ASSERT_EQ(KillTimer(id), 0);
    EXPECT_EQ(running, 0);
    const int after = calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, after);
    EXPECT_NE(KillTimer(id), 0) << "a killed timer is gone";
}

TEST(PeriodicTimer, ACallbackMayKillItsOwnTimer)
{
    std::atomic<TimerId> id{0};
    std::atomic<int> calls{0};
    std::mutex started;
    started.lock(); // the callback waits until the id is known
    id = SetPeriodicTimer(1, 0, [&] {
        std::lock_guard wait(started);
        if (++calls == 2) {
            EXPECT_EQ(KillTimer(id), 0);
        }
    });
    ASSERT_NE(id.load(), 0u);
    started.unlock();
    while (calls < 2)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 2);
}

TEST(PeriodicTimer, SeveralTimersRunSideBySide)
{
    TickLog fast, slow;
    const TimerId a = SetPeriodicTimer(3, 0, [&] { fast.Tick(); });
    const TimerId b = SetPeriodicTimer(7, 0, [&] { slow.Tick(); });
    ASSERT_NE(a, b);
    fast.WaitFor(5);
    slow.WaitFor(3);
    EXPECT_EQ(KillTimer(a), 0);
    EXPECT_EQ(KillTimer(b), 0);
}

} // namespace
} // namespace fw::platform
