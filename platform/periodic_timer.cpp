#include "platform/periodic_timer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <sys/prctl.h>
#include <thread>

namespace fw::platform {
namespace {

using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC

constexpr unsigned kPeriodMin = 1;
constexpr unsigned kPeriodMax = 1000000;

// One timer and the thread that waits for its deadlines. The thread shares the timer's state,
// so a timer killed from its own callback can let its thread finish on its own.
class PeriodicTimer
{
public:
    PeriodicTimer(unsigned intervalMs, std::function<void()> callback, TimerPriorityHandler onPriority)
        : m_state(std::make_shared<State>(std::chrono::milliseconds(intervalMs), std::move(callback),
                                          std::move(onPriority)))
    {
        m_thread = std::thread([state = m_state] { Run(*state); });
    }

    ~PeriodicTimer() { Stop(); }

    void Stop()
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->stopping = true;
        }
        m_state->wake.notify_all();
        if (!m_thread.joinable())
            return;
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach(); // killed from its own callback: the thread ends when it returns
        else
            m_thread.join();
    }

private:
    struct State
    {
        State(Clock::duration interval, std::function<void()> callback, TimerPriorityHandler onPriority)
            : start(Clock::now()), interval(interval), callback(std::move(callback)),
              onPriority(std::move(onPriority))
        {}
        // Deadlines count from the moment the timer was asked for, not from when its thread ran.
        const Clock::time_point start;
        const Clock::duration interval;
        const std::function<void()> callback;
        const TimerPriorityHandler onPriority;
        std::mutex mutex;
        std::condition_variable wake;
        bool stopping = false;
    };

    static void Run(State& state)
    {
        // Wake-ups as close to the deadline as the kernel allows, and ahead of ordinary work as
        // far as the system lets the user go.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        const PriorityGranted granted = RaiseThreadPriority();
        if (state.onPriority)
            state.onPriority(granted);

        const Clock::time_point start = state.start;
        long long k = 1;
        std::unique_lock lock(state.mutex);
        for (;;) {
            const Clock::time_point deadline = start + k * state.interval;
            if (state.wake.wait_until(lock, deadline, [&state] { return state.stopping; }))
                return;
            lock.unlock();
            state.callback();
            lock.lock();
            // The next deadline that still lies ahead: a late tick is not followed by a burst.
            const auto elapsed = Clock::now() - start;
            k = std::max(k + 1, static_cast<long long>(elapsed / state.interval) + 1);
        }
    }

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

std::mutex g_timersMutex;
std::map<TimerId, std::unique_ptr<PeriodicTimer>> g_timers;
TimerId g_lastId = 0;

} // namespace

int GetTimerCaps(TimerCaps& caps)
{
    caps.periodMin = kPeriodMin;
    caps.periodMax = kPeriodMax;
    return 0;
}

int BeginTimerPeriod(unsigned periodMs)
{
    // Every timer already runs at the finest resolution; the period is only checked.
    return periodMs >= kPeriodMin && periodMs <= kPeriodMax ? 0 : EINVAL;
}

int EndTimerPeriod(unsigned periodMs)
{
    return BeginTimerPeriod(periodMs);
}

TimerId SetPeriodicTimer(unsigned intervalMs, unsigned /*resolutionMs*/, std::function<void()> callback,
                         TimerPriorityHandler onPriority)
{
    if (intervalMs == 0 || !callback)
        return 0;
    std::lock_guard lock(g_timersMutex);
    try {
        auto timer = std::make_unique<PeriodicTimer>(intervalMs, std::move(callback), std::move(onPriority));
        const TimerId id = ++g_lastId == 0 ? ++g_lastId : g_lastId;
        g_timers.emplace(id, std::move(timer));
        return id;
    } catch (const std::exception&) {
        return 0; // no thread could be made
    }
}

int KillTimer(TimerId id)
{
    std::unique_ptr<PeriodicTimer> timer;
    {
        std::lock_guard lock(g_timersMutex);
        const auto found = g_timers.find(id);
        if (found == g_timers.end())
            return EINVAL;
        timer = std::move(found->second);
        g_timers.erase(found);
    }
    timer->Stop(); // outside the table's lock: a callback may be setting or killing timers
    return 0;
}

} // namespace fw::platform
