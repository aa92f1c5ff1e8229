/*
 * Runs the periodic timer behind the player's ticks, holding the requested timer period from Start
 * to Stop and passing the priority granted on to a listener.
 */
#include "player_timer.h"

#include "support/log.h"

#include <algorithm>

namespace fw {

CPlayerTimer::~CPlayerTimer()
{
    Stop();
}

IPlayerTimer::StartResult CPlayerTimer::Start(int intervalMs, std::function<void()> onTick)
{
    Stop();
    platform::TimerCaps caps;
    if (platform::GetTimerCaps(caps) != 0)
        return StartResult::NoResolution;
    // A range of 0 to 1000 gives 1, and one of 5 to 1000 gives 5.
    const unsigned period = std::min(std::max(caps.periodMin, 1u), caps.periodMax);
    if (platform::BeginTimerPeriod(period) != 0)
        return StartResult::NoResolution;
    m_period = period;
    // An interval below 1 creates no timer, so m_timer stays 0 and the result is Refused.
    if (intervalMs >= 1)
        m_timer = platform::SetPeriodicTimer(
            static_cast<unsigned>(intervalMs), 0, std::move(onTick),
            [this](const platform::PriorityGranted& granted) { OnPriority(granted); });
    // Without a timer the period stays requested until Stop, as it would with one.
    return m_timer != 0 ? StartResult::Running : StartResult::Refused;
}

void CPlayerTimer::Stop()
{
    if (m_timer != 0) {
        platform::KillTimer(m_timer);
        m_timer = 0;
    }
    if (m_period != 0) {
        platform::EndTimerPeriod(m_period);
        m_period = 0;
    }
}

void CPlayerTimer::SetPriorityListener(std::function<void(bool realTime)> listener)
{
    std::lock_guard lock(m_listenerMutex);
    m_listener = std::move(listener);
}

void CPlayerTimer::OnPriority(const platform::PriorityGranted& granted)
{
    const bool realTime = platform::IsRealTime(granted.priority);
    if (!realTime && !m_warned.exchange(true))
        AddLogEntry(kProgramLogFile, kLogLow, kNoRealTimeText, platform::PriorityText(granted));
    std::function<void(bool)> listener;
    {
        // Copied under the lock and called outside it, so a listener may itself call
        // SetPriorityListener without a deadlock.
        std::lock_guard lock(m_listenerMutex);
        listener = m_listener;
    }
    if (listener)
        listener(realTime);
}

} // namespace fw
