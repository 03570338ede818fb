#include "core/DeviceCallGate.h"

#include "core/CallerWaitDeadline.h"
#include "core/DeadlineRecord.h"
#include "core/DeviceCallProbes.h"
#include "core/DeviceExchanges.h"

#include <algorithm>
#include <cstdio>

namespace tvq {

namespace {

std::string secondsText(std::chrono::milliseconds span) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(std::max<int64_t>(span.count(), 0)) / 1000.0);
    return text;
}

} // namespace

std::string DeviceCallGate::failingText(const std::string& reason) {
    return "the device is failing: " + reason + "; calls resume once it answers again";
}

std::string DeviceCallGate::turnWaitText(std::chrono::milliseconds waited) {
    return "no turn at the device within " + secondsText(waited) + " s; try again shortly";
}

DeviceCallGate::~DeviceCallGate() {
    if (watched_.load()) DeviceCallProbes::process().forget(*this);
}

void DeviceCallGate::setProbe(std::function<bool()> probe) {
    std::lock_guard<std::mutex> lock(mutex_);
    probe_ = std::move(probe);
}

bool DeviceCallGate::run(DeviceCallOrder order, CallRef call, std::string& refusal) {
    refusal.clear();
    if (failing_.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (failing_.load(std::memory_order_relaxed)) {
            refusal = failingText(reason_);
            return false;
        }
    }
    if (DeviceExchanges::process().stopping()) {
        refusal = DeviceExchanges::stoppingText();
        return false;
    }
    if (order == DeviceCallOrder::OneAfterAnother) return runInTurn(call, refusal);
    runRecorded(call);
    return true;
}

void DeviceCallGate::runRecorded(CallRef call) {
    DeadlineRecordScope scope;
    try {
        call();
    } catch (...) {
        if (scope.record().missed()) markFailing(scope.record().reason());
        throw;
    }
    if (scope.record().missed()) markFailing(scope.record().reason());
}

bool DeviceCallGate::runInTurn(CallRef call, std::string& refusal) {
    if (!takeTurn(refusal)) return false;
    struct LeaveTurn {
        DeviceCallGate& gate;
        ~LeaveTurn() { gate.leaveTurn(); }
    } leave{*this};
    // A miss is marked before the turn is given on, so the callers queued behind it are refused.
    runRecorded(call);
    return true;
}

bool DeviceCallGate::takeTurn(std::string& refusal) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!turnTaken_ && queue_.empty()) {
        turnTaken_ = true;
        return true;
    }
    lock.unlock();
    // The service's stop wakes the callers queued for their turn: the registry's stop runs this
    // notify, under the gate's lock so that no waiter misses it.
    DeviceExchanges& exchanges = DeviceExchanges::process();
    DeviceExchanges::Registration stopWatch(exchanges, [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        changed_.notify_all();
    });
    lock.lock();
    if (exchanges.stopping()) {
        refusal = DeviceExchanges::stoppingText();
        return false;
    }
    if (failing_.load(std::memory_order_relaxed)) {
        refusal = failingText(reason_);
        return false;
    }
    if (!turnTaken_ && queue_.empty()) {
        turnTaken_ = true;
        return true;
    }
    const uint64_t me = nextWaiter_++;
    const uint64_t failuresBefore = failures_;
    queue_.push_back(me);
    const auto ready = [&] {
        return exchanges.stopping() || failures_ != failuresBefore || (!turnTaken_ && queue_.front() == me);
    };
    // An HTTP worker's client is better told to come back than held; a node's own thread waits.
    const std::optional<CallerWaitClock::time_point> until = callerWaitDeadline();
    const CallerWaitClock::time_point waitStart = CallerWaitClock::now();
    bool turnCame = true;
    if (until)
        turnCame = changed_.wait_until(lock, *until, ready);
    else
        changed_.wait(lock, ready);
    queue_.erase(std::find(queue_.begin(), queue_.end(), me));
    if (turnCame && !exchanges.stopping() && failures_ == failuresBefore) {
        turnTaken_ = true;
        return true;
    }
    if (exchanges.stopping())
        refusal = DeviceExchanges::stoppingText();
    else if (failures_ != failuresBefore)
        refusal = failingText(reason_);
    else
        refusal = turnWaitText(std::chrono::duration_cast<std::chrono::milliseconds>(*until - waitStart));
    lock.unlock();
    changed_.notify_all(); // the next in the queue may be at the front now
    return false;
}

void DeviceCallGate::leaveTurn() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        turnTaken_ = false;
    }
    changed_.notify_all();
}

void DeviceCallGate::markFailing(const std::string& reason) {
    bool probed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failing_.load(std::memory_order_relaxed)) ++failures_;
        reason_ = reason.empty() ? "an exchange missed its deadline" : reason;
        failing_.store(true, std::memory_order_release);
        probed = static_cast<bool>(probe_);
    }
    changed_.notify_all();
    if (!probed) return;
    watched_.store(true);
    DeviceCallProbes::process().watch(*this);
}

void DeviceCallGate::noteAnswered() { failing_.store(false, std::memory_order_release); }

bool DeviceCallGate::probe() {
    std::function<bool()> probe;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        probe = probe_;
    }
    if (!probe) return false;
    try {
        return probe();
    } catch (...) {
        return false; // a probe that throws found no answer
    }
}

std::string DeviceCallGate::failingReason() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failing_.load(std::memory_order_relaxed) ? reason_ : std::string();
}

std::size_t DeviceCallGate::queued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

} // namespace tvq
