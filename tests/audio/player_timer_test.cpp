/*
 * Checks whether CPlayerTimer's ticks get real-time priority and how that is reported, once
 * without the means to get it and once with them. StartAndTick starts and stops the timer and
 * gathers what the priority listener hears; WarningLines picks the matching lines out of the log.
 * The first test runs in a child process as an ordinary user, the second only where the tests may
 * raise a thread's priority.
 */
#include "audio/player_timer.h"
#include "platform/ordinary_user.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "platform/thread_priority.h"
#include "support/log.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fw {
namespace {

// Starts the timer `runs` times, each until its first tick, and returns what its listener heard.
std::vector<bool> StartAndTick(CPlayerTimer& timer, int runs)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> heard;
    int ticks = 0;
    timer.SetPriorityListener([&](bool realTime) {
        std::lock_guard lock(mutex);
        heard.push_back(realTime);
    });
    for (int run = 0; run < runs; ++run) {
        // The count runs on over the runs, so each waits for one more than it found: with 3 ticks
        // so far, for the fourth.
        const int before = ticks;
        EXPECT_EQ(timer.Start(5,
                              [&] {
                                  std::lock_guard lock(mutex);
                                  ++ticks;
                                  changed.notify_all();
                              }),
                  IPlayerTimer::StartResult::Running);
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ticks > before; });
        // A tick needs this mutex to finish, so a Stop that waits for one would hang if it were
        // still held.
        lock.unlock();
        timer.Stop();
    }
    // The listener refers to locals of this function and must not outlive them.
    timer.SetPriorityListener({});
    return heard;
}

std::vector<std::string> WarningLines(const std::filesystem::path& log)
{
    std::vector<std::string> lines;
    std::istringstream in(test::ReadFileBytes(log));
    for (std::string line; std::getline(in, line);)
        if (line.find(CPlayerTimer::kNoRealTimeText) != std::string::npos)
            lines.push_back(line);
    return lines;
}

// An ordinary user without RealtimeKit: the ticks run at normal priority, the listener hears it
// at every start and the log says it once, with what the thread got.
TEST(PlayerTimer, WithoutRealTimeOneLineInTheLogAndTheListenerHearsIt)
{
    test::TestEnvironment env;
    const std::filesystem::path log = env.DataFolder() / "FRW.log";
    const std::string normal = "{normal (nice " + std::to_string(::getpriority(PRIO_PROCESS, 0)) + ")}";
    const int status = test::RunAsOrdinaryUser([&] {
        InitLogFile(kProgramLogFile);
        // No socket lies at this path, so RealtimeKit cannot be reached.
        platform::SetRealtimeKitBusAddress("unix:path=" + (env.Root() / "no-bus").string());
        CPlayerTimer timer;
        const std::vector<bool> heard = StartAndTick(timer, 2);
        const std::vector<std::string> lines = WarningLines(log);
        // The verdict leaves the child as the returned number: 1 for the listener, 2 for the log,
        // 0 when both are right.
        if (heard != std::vector<bool>{false, false})
            return 1;
        if (lines.size() != 1 || lines[0].find("<0>") == std::string::npos ||
            lines[0].find(normal) == std::string::npos)
            return 2;
        return 0;
    });
    ASSERT_NE(status, -1) << "the child could not be made an ordinary user";
    EXPECT_EQ(status, 0) << (status == 1 ? "the listener heard otherwise"
                                         : "the log is not as it should be:\n") +
                                (status == 2 ? test::ReadFileBytes(log) : std::string());
}

TEST(PlayerTimer, WithRealTimeNothingInTheLog)
{
    if (!test::HasNiceCapability())
        GTEST_SKIP() << "the tests may not make a thread real-time here";
    test::TestEnvironment env;
    InitLogFile(kProgramLogFile);
    CPlayerTimer timer;
    EXPECT_EQ(StartAndTick(timer, 2), (std::vector<bool>{true, true}));
    EXPECT_TRUE(WarningLines(env.DataFolder() / "FRW.log").empty());
}

} // namespace
} // namespace fw
