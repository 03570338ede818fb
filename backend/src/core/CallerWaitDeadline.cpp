/*
 * Keeps a per-thread wait bound that nested scopes save on entry and restore on exit, so scopes
 * must end in reverse order.
 */
#include "core/CallerWaitDeadline.h"

namespace tvq {

namespace {
thread_local std::optional<std::chrono::milliseconds> threadBound;
} // namespace

std::optional<std::chrono::milliseconds> callerWaitBound() { return threadBound; }

CallerWaitBoundScope::CallerWaitBoundScope(std::chrono::milliseconds bound) : previous_(threadBound) {
    threadBound = bound;
}

CallerWaitBoundScope::~CallerWaitBoundScope() { threadBound = previous_; }

} // namespace tvq
