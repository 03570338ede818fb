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

void tell(DeviceCallGate::Refusal* why, DeviceCallGate::Refusal refusal) {
    if (why) *why = refusal;
}

// How often the device turned suspect, as the status word counts it.
uint64_t spellOf(uint64_t status) { return status >> 2; }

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

bool DeviceCallGate::run(DeviceCallOrder order, CallRef call, std::string& refusal, Refusal* why) {
    refusal.clear();
    tell(why, Refusal::None);
    uint64_t seen = status_.load(std::memory_order_acquire);
    if (healthOf(seen) == Health::Failing) {
        std::lock_guard<std::mutex> lock(mutex_);
        seen = status_.load(std::memory_order_relaxed);
        if (healthOf(seen) == Health::Failing) {
            refusal = failingText(reason_);
            tell(why, Refusal::Failing);
            return false;
        }
    }
    if (DeviceExchanges::process().stopping()) {
        refusal = DeviceExchanges::stoppingText();
        tell(why, Refusal::Stopping);
        return false;
    }
    if (order == DeviceCallOrder::OneAfterAnother) return runInTurn(call, refusal, why);
    runRecorded(call, seen);
    return true;
}

void DeviceCallGate::runRecorded(CallRef call, uint64_t seen) {
    DeadlineRecordScope scope;
    try {
        call();
    } catch (...) {
        // An exception says nothing of whether the device answers; a missed deadline does.
        if (scope.record().missed()) noteMissed(seen, scope.record().reason());
        throw;
    }
    if (scope.record().missed())
        noteMissed(seen, scope.record().reason());
    else if (healthOf(seen) != Health::Healthy)
        noteAnswered(); // asked while suspect, and it answered
}

bool DeviceCallGate::runInTurn(CallRef call, std::string& refusal, Refusal* why) {
    if (!takeTurn(refusal, why)) return false;
    struct LeaveTurn {
        DeviceCallGate& gate;
        ~LeaveTurn() { gate.leaveTurn(); }
    } leave{*this};
    // What the call tells is about the device as it was when the call began, not when it came.
    const uint64_t seen = status_.load(std::memory_order_acquire);
    // A miss is told before the turn is given on: the next caller runs as an ordinary call of
    // the suspect spell, or is refused when this was the second miss.
    runRecorded(call, seen);
    return true;
}

bool DeviceCallGate::takeTurn(std::string& refusal, Refusal* why) {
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
        tell(why, Refusal::Stopping);
        return false;
    }
    if (healthOf(status_.load(std::memory_order_relaxed)) == Health::Failing) {
        refusal = failingText(reason_);
        tell(why, Refusal::Failing);
        return false;
    }
    if (!turnTaken_ && queue_.empty()) {
        turnTaken_ = true;
        return true;
    }
    const uint64_t me = nextWaiter_++;
    queue_.push_back(me);
    const auto failingNow = [&] { return healthOf(status_.load(std::memory_order_relaxed)) == Health::Failing; };
    const auto ready = [&] {
        return exchanges.stopping() || failingNow() || (!turnTaken_ && queue_.front() == me);
    };
    // An HTTP worker's client is better told to come back than held; a node's own thread waits.
    const std::optional<std::chrono::milliseconds> bound = callerWaitBound();
    bool turnCame = true;
    if (bound)
        turnCame = changed_.wait_for(lock, *bound, ready);
    else
        changed_.wait(lock, ready);
    queue_.erase(std::find(queue_.begin(), queue_.end(), me));
    if (turnCame && !exchanges.stopping() && !failingNow()) {
        turnTaken_ = true;
        return true;
    }
    if (exchanges.stopping()) {
        refusal = DeviceExchanges::stoppingText();
        tell(why, Refusal::Stopping);
    } else if (failingNow()) {
        refusal = failingText(reason_);
        tell(why, Refusal::Failing);
    } else {
        refusal = turnWaitText(*bound);
        tell(why, Refusal::TurnWait);
    }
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

void DeviceCallGate::noteMissed(uint64_t seen, const std::string& reason) {
    const std::string why = reason.empty() ? "an exchange missed its deadline" : reason;
    bool check = false;
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint64_t now = status_.load(std::memory_order_relaxed);
        switch (healthOf(now)) {
        case Health::Healthy:
            // One late answer: the device is suspect, and the check asks it at once.
            reason_ = why;
            status_.store(withHealth(now + 4, Health::Suspect), std::memory_order_release);
            check = static_cast<bool>(probe_);
            break;
        case Health::Suspect:
            // Asked again in the same suspect spell, and still no answer. A call that began
            // before the device turned suspect tells nothing new.
            if (healthOf(seen) == Health::Suspect && spellOf(seen) == spellOf(now)) {
                reason_ = why;
                turnFailingLocked(now);
                failed = true;
            }
            break;
        case Health::Failing:
            break;
        }
    }
    if (failed) changed_.notify_all();
    if (!check) return;
    watched_.store(true);
    DeviceCallProbes::process().watch(*this);
}

void DeviceCallGate::turnFailingLocked(uint64_t status) {
    status_.store(withHealth(status, Health::Failing), std::memory_order_release);
}

void DeviceCallGate::noteAnswered() {
    if (healthOf(status_.load(std::memory_order_acquire)) == Health::Healthy) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t now = status_.load(std::memory_order_relaxed);
    if (healthOf(now) != Health::Healthy) status_.store(withHealth(now, Health::Healthy), std::memory_order_release);
}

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

bool DeviceCallGate::noteChecked(bool answered, uint64_t startedAt) {
    if (answered) {
        noteAnswered();
        return true;
    }
    bool failed = false;
    bool healthy = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint64_t now = status_.load(std::memory_order_relaxed);
        // The check of a suspect spell found no answer: the device was asked again in vain. A
        // spell that a call's answer ended meanwhile stays ended.
        if (healthOf(now) == Health::Suspect && spellOf(now) == spellOf(startedAt)) {
            turnFailingLocked(now);
            failed = true;
        }
        healthy = healthOf(now) == Health::Healthy;
    }
    if (failed) changed_.notify_all();
    return healthy;
}

std::string DeviceCallGate::failingReason() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return healthOf(status_.load(std::memory_order_relaxed)) == Health::Failing ? reason_ : std::string();
}

std::string DeviceCallGate::missReason() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return healthOf(status_.load(std::memory_order_relaxed)) != Health::Healthy ? reason_ : std::string();
}

std::size_t DeviceCallGate::queued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

} // namespace tvq
