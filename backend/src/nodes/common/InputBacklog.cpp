/*
 * Keeps one flag per thread, overwritten by each receive, so it needs no lock.
 */
#include "nodes/common/InputBacklog.h"

namespace tvq::nodes {

namespace {
thread_local bool behind = false;
} // namespace

void InputBacklog::markAfterReceive(int taken) noexcept { behind = taken >= kBehindAt; }

bool InputBacklog::callerIsBehind() noexcept { return behind; }

} // namespace tvq::nodes
