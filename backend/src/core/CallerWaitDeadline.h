#pragma once
#include <chrono>
#include <optional>

namespace tvq {

// How long the caller on this thread may wait for each of its turns at a device. An HTTP worker
// that waits on devices for a client sets it (the client is better told to come back than held);
// rule dispatch on a node's own thread sets none and waits as the device does. Read by the device
// call gate when it queues a caller behind others: each wait is timed from its own start, so time
// the request spent at earlier devices never shortens it.
using CallerWaitClock = std::chrono::steady_clock;

// This thread's bound for one wait for a turn; none when it waits as long as it takes.
std::optional<std::chrono::milliseconds> callerWaitBound();

// Sets this thread's bound for the scope's life; the one before comes back after it.
class CallerWaitBoundScope {
public:
    explicit CallerWaitBoundScope(std::chrono::milliseconds bound);
    ~CallerWaitBoundScope();
    CallerWaitBoundScope(const CallerWaitBoundScope&) = delete;
    CallerWaitBoundScope& operator=(const CallerWaitBoundScope&) = delete;

private:
    std::optional<std::chrono::milliseconds> previous_;
};

} // namespace tvq
