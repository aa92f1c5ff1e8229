/*
 * Runs the tick on the platform's timer while holding a request for its finest period; both
 * members are zero when idle, so Stop may be called repeatedly.
 */
#include "player_timer.h"

namespace fw {

PlayerTimer::~PlayerTimer()
{
    Stop();
}

IPlayerTimer::StartResult PlayerTimer::Start(int intervalMs, std::function<void()> onTick)
{
    // Even a call that is then refused has ended the earlier timer.
    Stop();
    platform::TimerCaps caps;
    if (platform::GetTimerCaps(caps) != 0 || platform::BeginTimerPeriod(caps.periodMin) != 0)
        return StartResult::NoResolution;
    m_period = caps.periodMin;
    if (intervalMs < 1 || (m_timer = platform::SetPeriodicTimer(static_cast<unsigned>(intervalMs), m_period,
                                                                std::move(onTick))) == 0) {
        // Without this the period request would outlive the failed start.
        platform::EndTimerPeriod(m_period);
        m_period = 0;
        return StartResult::Refused;
    }
    return StartResult::Running;
}

void PlayerTimer::Stop()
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
