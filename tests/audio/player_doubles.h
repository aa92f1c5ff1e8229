#pragma once

#include "audio/player_interfaces.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace fw::test {

// A timer driven by hand: each Fire() is one expiry, at the next multiple of the interval.
class ManualTimer : public IPlayerTimer
{
public:
    StartResult Start(int intervalMs, std::function<void()> onTick) override
    {
        starts.push_back(intervalMs);
        if (result != StartResult::Running)
            return result;
        m_interval = intervalMs;
        m_onTick = std::move(onTick);
        return result;
    }
    void Stop() override
    {
        ++stops;
        m_onTick = nullptr;
    }
    bool Running() const { return m_onTick != nullptr; }
    // One expiry, when running; the clock moves on by the interval either way.
    void Fire()
    {
        if (m_onTick)
            m_onTick();
        nowMs += m_interval;
    }
    void Fire(int times)
    {
        for (int i = 0; i < times; ++i)
            Fire();
    }

    StartResult result = StartResult::Running;
    std::vector<int> starts;
    int stops = 0;
    std::int64_t nowMs = 0;

private:
    int m_interval = 0;
    std::function<void()> m_onTick;
};

struct SentMessage
{
    std::int64_t timeMs;
    int status;
    int note;
    int velocity;
    bool operator==(const SentMessage&) const = default;
};

// Keeps every message with the manual clock's time.
class RecordingMidiOut : public IMidiOut
{
public:
    explicit RecordingMidiOut(const ManualTimer* clock = nullptr) : m_clock(clock) {}
    void ShortMsg(std::uint32_t message) override
    {
        std::lock_guard lock(m_mutex);
        sent.push_back({m_clock ? m_clock->nowMs : 0, static_cast<int>(message & 0xFF),
                        static_cast<int>(message >> 8 & 0x7F), static_cast<int>(message >> 16 & 0x7F)});
    }
    std::vector<SentMessage> sent;

private:
    const ManualTimer* m_clock;
    std::mutex m_mutex;
};

} // namespace fw::test
