/*
 * Calls a tick at a steady pace on its own thread. Start ends any earlier run and launches the
 * loop; Stop raises a flag under the mutex, wakes the wait and joins the thread.
 */
#include "periodic_timer.h"

#include <chrono>

namespace fw {

PeriodicTimer::~PeriodicTimer()
{
    Stop();
}

IPlayerTimer::StartResult PeriodicTimer::Start(int intervalMs, std::function<void()> onTick)
{
    // Checked before Stop, so a refused call leaves a running timer alone.
    if (intervalMs < 1)
        return StartResult::Refused;
    Stop();
    {
        std::lock_guard lock(m_mutex);
        m_stop = false;
    }
    m_thread = std::thread(
        [this, intervalMs, tick = std::move(onTick)]() mutable { Run(intervalMs, std::move(tick)); });
    return StartResult::Running;
}

void PeriodicTimer::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool PeriodicTimer::Running() const
{
    std::lock_guard lock(m_mutex);
    return m_thread.joinable() && !m_stop;
}

void PeriodicTimer::Run(int intervalMs, std::function<void()> onTick)
{
    using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC
    const auto interval = std::chrono::milliseconds(intervalMs);
    auto deadline = Clock::now() + interval;
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (m_wake.wait_until(lock, deadline, [this] { return m_stop; }))
            break;
        // Unlocked during the tick so that Stop and Running can take the mutex meanwhile.
        lock.unlock();
        onTick();
        lock.lock();
        deadline += interval;
        // After a long stall, start afresh rather than firing a burst of late ticks.
        const auto now = Clock::now();
        // With 10 ms ticks and the next deadline at 20, a time of 61 moves it to 71; at 60 the
        // late ticks still run back to back.
        if (deadline + 4 * interval < now)
            deadline = now + interval;
    }
}

} // namespace fw
