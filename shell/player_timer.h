#pragma once

#include "audio/player_interfaces.h"
#include "platform/periodic_timer.h"

namespace fw {

// The player's timer on the platform's periodic timer: the finest period the system offers is
// requested while it runs, and the tick comes on the timer's own thread.
class PlayerTimer : public IPlayerTimer
{
public:
    PlayerTimer() = default;
    ~PlayerTimer() override;
    PlayerTimer(const PlayerTimer&) = delete;
    PlayerTimer& operator=(const PlayerTimer&) = delete;

    StartResult Start(int intervalMs, std::function<void()> onTick) override;
    void Stop() override;

private:
    platform::TimerId m_timer = 0;
    unsigned m_period = 0;
};

} // namespace fw
