#include "core/DeviceCallGate.h"

#include <cstdio>

namespace tvq {

std::string DeviceCallGate::busyText() {
    char waited[32];
    std::snprintf(waited, sizeof waited, "%.1f", static_cast<double>(kTurnWait.count()) / 1000.0);
    return std::string("the device is busy with another exchange (waited ") + waited + " s for its end)";
}

bool DeviceCallGate::run(const std::function<void()>& call) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!turnFree_.wait_for(lock, kTurnWait, [this] { return !busy_; })) return false;
        busy_ = true;
    }
    // The turn is given back on every way out, exceptions included.
    struct TurnBack {
        DeviceCallGate& gate;
        ~TurnBack() {
            {
                std::lock_guard<std::mutex> lock(gate.mutex_);
                gate.busy_ = false;
            }
            gate.turnFree_.notify_one();
        }
    } turnBack{*this};
    call();
    return true;
}

} // namespace tvq
