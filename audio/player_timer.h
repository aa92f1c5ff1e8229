#pragma once

#include "audio/player_interfaces.h"
#include "platform/periodic_timer.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace fw {

// The player's timer on the system's periodic timer. Starting asks for the system's resolution
// range and requests its finest period (at least 1 ms, at most the range's maximum) for as long
// as the timer runs; the ticks come on the timer's own thread, which runs ahead of ordinary work
// as far as the system allows. A timer that gets no real-time priority says so once in the log,
// and tells its listener on every start.
class CPlayerTimer : public IPlayerTimer
{
public:
    static constexpr const char* kNoRealTimeText =
        "No real-time priority: the beat may waver when the computer is busy";

    CPlayerTimer() = default;
    ~CPlayerTimer() override;
    CPlayerTimer(const CPlayerTimer&) = delete;
    CPlayerTimer& operator=(const CPlayerTimer&) = delete;

    // A running timer is stopped first.
    StartResult Start(int intervalMs, std::function<void()> onTick) override;
    // Kills the timer and releases the period. On return no tick runs or will start.
    void Stop() override;

    // Hears, on the timer's thread before its first tick, whether the ticks run at real-time
    // priority; it must hand its work on and return at once.
    void SetPriorityListener(std::function<void(bool realTime)> listener);

private:
    void OnPriority(const platform::PriorityGranted& granted);

    platform::TimerId m_timer = 0;
    unsigned m_period = 0; // the period requested, 0 for none
    std::atomic<bool> m_warned{false};
    std::mutex m_listenerMutex;
    std::function<void(bool realTime)> m_listener;
};

} // namespace fw
