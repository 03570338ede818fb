#pragma once
#include <chrono>
#include <optional>

namespace tvq {

// How long the caller on this thread may wait for its turn at a device. An HTTP worker that waits
// on devices for a client sets it (the client is better told to come back than held); rule
// dispatch on a node's own thread sets none and waits as the device does. Read by the device call
// gate before it queues a caller behind others.
using CallerWaitClock = std::chrono::steady_clock;

// The moment this thread's caller stops waiting for a turn; none when it waits as long as it takes.
std::optional<CallerWaitClock::time_point> callerWaitDeadline();

// Sets this thread's deadline for the scope's life; the one before comes back after it.
class CallerWaitDeadlineScope {
public:
    explicit CallerWaitDeadlineScope(CallerWaitClock::time_point until);
    ~CallerWaitDeadlineScope();
    CallerWaitDeadlineScope(const CallerWaitDeadlineScope&) = delete;
    CallerWaitDeadlineScope& operator=(const CallerWaitDeadlineScope&) = delete;

private:
    std::optional<CallerWaitClock::time_point> previous_;
};

} // namespace tvq
