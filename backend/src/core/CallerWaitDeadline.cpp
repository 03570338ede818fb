#include "core/CallerWaitDeadline.h"

namespace tvq {

namespace {
thread_local std::optional<CallerWaitClock::time_point> threadDeadline;
} // namespace

std::optional<CallerWaitClock::time_point> callerWaitDeadline() { return threadDeadline; }

CallerWaitDeadlineScope::CallerWaitDeadlineScope(CallerWaitClock::time_point until) : previous_(threadDeadline) {
    threadDeadline = until;
}

CallerWaitDeadlineScope::~CallerWaitDeadlineScope() { threadDeadline = previous_; }

} // namespace tvq
