#include "search/logic/stall_watch.h"

namespace fw {

void StallWatch::Start(Clock::time_point now)
{
    m_periodStart = now;
    m_periodBytes = 0;
}

bool StallWatch::Stalled(Clock::time_point now)
{
    if (now < NextCheck())
        return false;
    if (m_periodBytes < kStallFloorBytes)
        return true;
    // Periods that passed unobserved count as one: the caller looks at least once a period.
    m_periodStart = now;
    m_periodBytes = 0;
    return false;
}

} // namespace fw
