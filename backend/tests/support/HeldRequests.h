#pragma once
// Requests a test's handler keeps on their worker until the test lets them go, as a save waits
// behind an import or a device: counted as they come, all let go at once.
#include "support/HangDeadline.h"

#include <condition_variable>
#include <mutex>

namespace tvq::test {

struct HeldRequests {
    std::mutex mutex;
    std::condition_variable changed;
    int held = 0;
    bool released = false;

    void hold() {
        std::unique_lock lock(mutex);
        ++held;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool waitForHeld(int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kHangDeadline, [&] { return held >= n; });
    }
    int count() {
        std::lock_guard lock(mutex);
        return held;
    }
    bool isReleased() {
        std::lock_guard lock(mutex);
        return released;
    }
};

} // namespace tvq::test
