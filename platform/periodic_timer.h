#pragma once

#include "platform/thread_priority.h"

#include <functional>

// The system's periodic timer: a resolution range, a period requested while timing matters, and
// timers that call back at a fixed interval on a thread of their own. Deadlines are absolute on
// the monotonic clock (start + k × interval), so ticks never drift; a tick that comes too late to
// keep its place is dropped rather than fired in a burst.
namespace fw::platform {

struct TimerCaps
{
    unsigned periodMin = 0; // finest period the system offers, in milliseconds
    unsigned periodMax = 0;
};

// Fills `caps`; 0 on success.
int GetTimerCaps(TimerCaps& caps);

// Requests (and releases) a timer period in milliseconds; 0 on success, an error for a period
// outside the range. Each begin needs its end.
int BeginTimerPeriod(unsigned periodMs);
int EndTimerPeriod(unsigned periodMs);

// A running periodic timer; 0 is none.
using TimerId = unsigned;

// Receives what a timer thread's raise got, on that thread, before its first tick; it must return
// quickly.
using TimerPriorityHandler = std::function<void(const PriorityGranted& granted)>;

// Starts calling `callback` every `intervalMs` milliseconds (1 or more), the first time one
// interval from now. `resolutionMs` 0 asks for the best the system can do. `onPriority`, when
// given, hears what the timer's thread got. Returns 0 when the timer cannot be made.
TimerId SetPeriodicTimer(unsigned intervalMs, unsigned resolutionMs, std::function<void()> callback,
                         TimerPriorityHandler onPriority = {});

// Stops a timer. On return no call of its callback is running or will start, unless it is called
// from the callback itself, which then finishes and is the last. 0 on success, an error for an
// unknown id.
int KillTimer(TimerId id);

} // namespace fw::platform
