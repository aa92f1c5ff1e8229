#pragma once

#include "audio/player_interfaces.h"
#include "platform/periodic_timer.h"

namespace fw {

// The player's timer on the system's periodic timer. Starting asks for the system's resolution
// range and requests its finest period (at least 1 ms, at most the range's maximum) for as long
// as the timer runs; the ticks come on the timer's own thread.
class CPlayerTimer : public IPlayerTimer
{
public:
    CPlayerTimer() = default;
    ~CPlayerTimer() override;
    CPlayerTimer(const CPlayerTimer&) = delete;
    CPlayerTimer& operator=(const CPlayerTimer&) = delete;

    // A running timer is stopped first.
    StartResult Start(int intervalMs, std::function<void()> onTick) override;
    // Kills the timer and releases the period. On return no tick runs or will start.
    void Stop() override;

private:
    platform::TimerId m_timer = 0;
    unsigned m_period = 0; // the period requested, 0 for none
};

} // namespace fw
