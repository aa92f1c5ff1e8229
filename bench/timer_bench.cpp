// How punctually the periodic timer ticks: 1,000 ticks at 60 ms and at 119 ms (the sixteenth notes
// of tempo 250 and tempo 126), with the machine idle and with every core busy. Each tick records
// the time it ran; lateness is measured against start + k × interval, and the drift is the
// lateness of the last tick; each row says what priority the timer's thread got (real-time, by
// itself or through RealtimeKit, a nice level, or normal). Run: build/bench/timer_bench [ticks]
#include "platform/periodic_timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures
{
    double p50, p99, max, drift; // milliseconds
    std::string priority;        // what the timer's thread got
};

Figures Measure(unsigned intervalMs, std::size_t ticks)
{
    std::vector<Clock::time_point> times(ticks);
    std::atomic<std::size_t> count{0};
    std::mutex mutex;
    std::condition_variable done;
    std::string priority;
    const Clock::time_point start = Clock::now();
    const fw::platform::TimerId id = fw::platform::SetPeriodicTimer(
        intervalMs, 0,
        [&] {
            const std::size_t k = count.load();
            if (k < ticks) {
                times[k] = Clock::now();
                count = k + 1;
                if (k + 1 == ticks)
                    done.notify_all();
            }
        },
        // Before the first tick, which the wait below comes after.
        [&](const fw::platform::PriorityGranted& granted) {
            priority = fw::platform::PriorityText(granted);
        });
    if (id == 0) {
        std::fprintf(stderr, "timer_bench: no timer could be made\n");
        std::exit(1);
    }
    {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return count.load() == ticks; });
    }
    fw::platform::KillTimer(id);

    std::vector<double> late(ticks);
    const auto interval = std::chrono::milliseconds(intervalMs);
    for (std::size_t k = 0; k < ticks; ++k)
        late[k] = std::chrono::duration<double, std::milli>(times[k] -
                                                            (start + static_cast<long>(k + 1) * interval))
                      .count();
    const double drift = late.back();
    std::sort(late.begin(), late.end());
    return {late[ticks / 2], late[ticks * 99 / 100], late.back(), drift, priority};
}

// Keeps every core busy while it lives.
class Load
{
public:
    Load()
    {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long x = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    x = x + 1;
            });
    }
    ~Load()
    {
        m_stop = true;
        for (auto& t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace

int main(int argc, char** argv)
{
    const std::size_t ticks = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000;
    if (ticks < 2) {
        std::fprintf(stderr, "usage: timer_bench [ticks (2 or more)]\n");
        return 2;
    }
    std::printf("%-8s %-6s %10s %10s %10s %10s   %-s   (lateness in ms, %zu ticks)\n", "interval", "load",
                "p50", "p99", "max", "drift", "priority", ticks);
    for (unsigned interval : {60u, 119u}) {
        for (bool loaded : {false, true}) {
            Figures f;
            if (loaded) {
                Load load;
                f = Measure(interval, ticks);
            } else {
                f = Measure(interval, ticks);
            }
            std::printf("%5u ms  %-6s %10.3f %10.3f %10.3f %10.3f   %s\n", interval, loaded ? "busy" : "idle",
                        f.p50, f.p99, f.max, f.drift, f.priority.c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}
