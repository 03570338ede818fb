#include "core/DeviceWaitBound.h"

#include "core/DeviceExchanges.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tvq {

DeviceWaitBound& DeviceWaitBound::httpWorkers() {
    static DeviceWaitBound bound;
    return bound;
}

DeviceWaitBound::Limits DeviceWaitBound::limitsFor(int workers) {
    const std::size_t n = static_cast<std::size_t>(std::max(workers, 0));
    Limits limits;
    limits.atOnce = std::max<std::size_t>(1, n * 3 / 8);
    limits.waiting = std::max<std::size_t>(1, n / 4);
    return limits;
}

DeviceWaitBound::DeviceWaitBound(Limits limits) { setLimits(limits); }

void DeviceWaitBound::setLimits(Limits limits) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        limits_ = limits;
        limits_.atOnce = std::max<std::size_t>(1, limits_.atOnce);
    }
    turn_.notify_all();
}

DeviceWaitBound::Limits DeviceWaitBound::limits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return limits_;
}

std::size_t DeviceWaitBound::working() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return working_;
}

std::size_t DeviceWaitBound::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

DeviceWaitBound::Pass::Pass(Pass&& other) noexcept : bound_(std::exchange(other.bound_, nullptr)) {}

DeviceWaitBound::Pass& DeviceWaitBound::Pass::operator=(Pass&& other) noexcept {
    if (this != &other) {
        release();
        bound_ = std::exchange(other.bound_, nullptr);
    }
    return *this;
}

void DeviceWaitBound::Pass::release() {
    if (bound_) std::exchange(bound_, nullptr)->leave();
}

std::string DeviceWaitBound::busyText() const {
    return "busy: " + std::to_string(working_) + " requests wait on devices (at most " +
           std::to_string(limits_.atOnce) + " at once) and " + std::to_string(waiting_) +
           " wait for their turn; try again shortly";
}

DeviceWaitBound::Pass DeviceWaitBound::enter(std::string& refusal) {
    refusal.clear();
    Pass pass;
    DeviceExchanges& exchanges = DeviceExchanges::process();
    // Declared before the lock, so it leaves after the lock is given back: its registry's lock is
    // never taken under ours (the registry's stop takes ours under its own).
    std::optional<DeviceExchanges::Registration> stopWatch;
    std::unique_lock<std::mutex> lock(mutex_);
    if (exchanges.stopping()) {
        refusal = DeviceExchanges::stoppingText();
        return pass;
    }
    if (working_ >= limits_.atOnce) {
        if (waiting_ >= limits_.waiting) {
            refusal = busyText();
            return pass;
        }
        ++waiting_;
        lock.unlock();
        // The service's stop ends the wait at once: the registry's stop wakes it.
        stopWatch.emplace(exchanges, [this] {
            std::lock_guard<std::mutex> held(mutex_);
            turn_.notify_all();
        });
        lock.lock();
        const bool turn = turn_.wait_for(lock, limits_.maxWait,
                                         [&] { return exchanges.stopping() || working_ < limits_.atOnce; });
        --waiting_;
        if (exchanges.stopping()) {
            refusal = DeviceExchanges::stoppingText();
            return pass;
        }
        if (!turn) {
            refusal = "busy: no turn to wait on a device within " +
                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limits_.maxWait).count()) +
                      " s (" + std::to_string(limits_.atOnce) + " at once); try again shortly";
            return pass;
        }
    }
    ++working_;
    pass.bound_ = this;
    return pass;
}

void DeviceWaitBound::leave() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (working_ > 0) --working_;
    }
    turn_.notify_all(); // a waiter whose wait just ran out must not swallow the turn
}

} // namespace tvq
