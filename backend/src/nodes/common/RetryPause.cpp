/*
 * Sleeps in slices, checking the flag before each; zero or fewer slices return at once.
 */
#include "nodes/common/RetryPause.h"

#include <chrono>
#include <thread>

namespace tvq::nodes {

void pauseWhileRunning(const std::atomic<bool>& running, int slices) {
    for (int i = 0; i < slices && running.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

} // namespace tvq::nodes
