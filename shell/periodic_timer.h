#pragma once

#include "audio/player_interfaces.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The periodic timer that drives the rhythm player: a thread of its own that calls the tick at
// absolute deadlines on the monotonic clock, so ticks keep their pace and never drift.
namespace fw {

class PeriodicTimer : public IPlayerTimer
{
public:
    PeriodicTimer() = default;
    ~PeriodicTimer() override;
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Refused for an interval below 1 ms. A running timer is stopped first.
    StartResult Start(int intervalMs, std::function<void()> onTick) override;
    // Waits for a tick in progress; must not be called from the tick itself.
    void Stop() override;
    bool Running() const;

private:
    void Run(int intervalMs, std::function<void()> onTick);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace fw
