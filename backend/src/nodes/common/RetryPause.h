#pragma once
#include <atomic>

namespace tvq::nodes {

// The pause of a reconnecting worker before its next attempt: `slices` sleeps of 100 ms
// (3 s by default), ended early once `running` is cleared, so a stop waits at most one
// slice for it.
void pauseWhileRunning(const std::atomic<bool>& running, int slices = 30);

} // namespace tvq::nodes
