/*
 * Wraps the platform's periodic timer and the resolution request that goes with it; Start begins
 * with Stop, so at most one of each is held.
 */
#include "player_timer.h"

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
    // A reported minimum of 0 is raised to 1, then capped by the maximum.
    const unsigned period = std::min(std::max(caps.periodMin, 1u), caps.periodMax);
    if (platform::BeginTimerPeriod(period) != 0)
        return StartResult::NoResolution;
    m_period = period;
    // An interval below 1 creates no timer; the id is still 0 from Stop, which yields Refused.
    if (intervalMs >= 1)
        m_timer = platform::SetPeriodicTimer(static_cast<unsigned>(intervalMs), 0, std::move(onTick));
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

} // namespace fw
