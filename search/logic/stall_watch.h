#pragma once

#include <chrono>
#include <cstdint>

namespace fw {

// The rule by which a transfer that has stopped coming in is given up: each stall period (the
// DownloadStallSeconds setting) must bring at least kStallFloorBytes, so that a host that sends
// nothing, or a byte now and then, cannot keep a transfer running for ever. The first period
// starts when the connection is made; the clock is the caller's.
class StallWatch
{
public:
    using Clock = std::chrono::steady_clock;

    // A real answer brings this much within a few seconds at any speed worth waiting for.
    static constexpr std::uint64_t kStallFloorBytes = 1024;

    explicit StallWatch(std::chrono::seconds period = std::chrono::seconds(30)) : m_period(period) {}

    void Start(Clock::time_point now);
    void Received(std::uint64_t bytes) { m_periodBytes += bytes; }
    // True once a whole period has passed with fewer bytes than the floor; a period that had
    // enough begins the next one.
    bool Stalled(Clock::time_point now);
    // When Stalled should be asked next.
    Clock::time_point NextCheck() const { return m_periodStart + m_period; }
    // The bytes of the period that was found stalled, or of the one running.
    std::uint64_t PeriodBytes() const { return m_periodBytes; }
    std::chrono::seconds Period() const { return m_period; }

private:
    std::chrono::seconds m_period;
    Clock::time_point m_periodStart{};
    std::uint64_t m_periodBytes = 0;
};

} // namespace fw
