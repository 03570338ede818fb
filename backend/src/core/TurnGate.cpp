/*
 * Lets a limited number of callers work at once and a limited number wait for a turn. The
 * counters, the limits and the stop flag share one mutex, and a condition variable wakes waiters
 * when any of them may have changed. A caller let in gets a pass that points back at the gate;
 * releasing or destroying it counts the caller out and wakes the waiters. The gate must therefore
 * outlive its passes.
 */
#include "core/TurnGate.h"

#include <algorithm>
#include <utility>

namespace tvq {

TurnGate::TurnGate(Limits limits, std::function<bool()> stopped) : stopped_(std::move(stopped)) {
    setLimits(limits);
}

void TurnGate::setLimits(Limits limits) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        limits_ = limits;
        limits_.atOnce = std::max<std::size_t>(1, limits_.atOnce);
    }
    turn_.notify_all(); // more turns may be free now
}

TurnGate::Limits TurnGate::limits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return limits_;
}

std::size_t TurnGate::working() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return working_;
}

std::size_t TurnGate::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

TurnGate::Pass::Pass(Pass&& other) noexcept : gate_(std::exchange(other.gate_, nullptr)) {}

TurnGate::Pass& TurnGate::Pass::operator=(Pass&& other) noexcept {
    if (this != &other) {
        // The turn already held is given back before the other one is taken over.
        release();
        gate_ = std::exchange(other.gate_, nullptr);
    }
    return *this;
}

void TurnGate::Pass::release() {
    // The pointer is cleared before leave() runs, so a second release does nothing and a turn is
    // returned once.
    if (gate_) std::exchange(gate_, nullptr)->leave();
}

bool TurnGate::stoppingLocked() const { return stopping_ || (stopped_ && stopped_()); }

TurnGate::Entry TurnGate::entryLocked(Outcome outcome) const {
    Entry entry;
    entry.outcome = outcome;
    entry.working = working_;
    entry.waiting = waiting_;
    entry.limits = limits_;
    return entry;
}

TurnGate::Pass TurnGate::enter(Entry& entry, const std::function<void()>& beforeWait) {
    Pass pass;
    std::unique_lock<std::mutex> lock(mutex_);
    if (stoppingLocked()) {
        entry = entryLocked(Outcome::Stopping);
        return pass;
    }
    if (working_ >= limits_.atOnce) {
        if (waiting_ >= limits_.waiting) {
            entry = entryLocked(Outcome::TooManyWaiting);
            return pass;
        }
        // Counted before the lock is given back, so this caller's waiting place is held while
        // beforeWait runs.
        ++waiting_;
        if (beforeWait) {
            lock.unlock();
            beforeWait();
            lock.lock();
        }
        // The condition is checked before sleeping and once more at the timeout, so a turn freed
        // during beforeWait, or just as the time ends, is still taken.
        const bool turn =
            turn_.wait_for(lock, limits_.maxWait, [&] { return stoppingLocked() || working_ < limits_.atOnce; });
        --waiting_;
        // A stop wins even when a turn is free as well.
        if (stoppingLocked()) {
            entry = entryLocked(Outcome::Stopping);
            return pass;
        }
        if (!turn) {
            entry = entryLocked(Outcome::WaitRanOut);
            return pass;
        }
    }
    ++working_;
    entry = entryLocked(Outcome::Entered);
    pass.gate_ = this;
    return pass;
}

void TurnGate::leave() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (working_ > 0) --working_;
    }
    turn_.notify_all(); // a waiter whose wait just ran out must not swallow the turn
}

void TurnGate::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    turn_.notify_all();
}

void TurnGate::wake() {
    // Under the lock, so a waiter between its look at the stop and its sleep cannot miss it.
    std::lock_guard<std::mutex> lock(mutex_);
    turn_.notify_all();
}

} // namespace tvq
