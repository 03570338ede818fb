#include "core/DeviceCallGate.h"

#include "core/CallerWaitDeadline.h"
#include "core/DeadlineRecord.h"
#include "core/DeviceCallProbes.h"
#include "core/DeviceExchanges.h"

#include <algorithm>
#include <optional>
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

// How many misses the gate counted, as the status word keeps them.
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
    const uint64_t seen = status_.load(std::memory_order_acquire);
    if (healthOf(seen) == Health::Failing) return runAsTrial(order, call, refusal, why);
    if (DeviceExchanges::process().stopping()) {
        refusal = DeviceExchanges::stoppingText();
        tell(why, Refusal::Stopping);
        return false;
    }
    if (order == DeviceCallOrder::OneAfterAnother) return runInTurn(call, refusal, why);
    runRecorded(call, seen, false);
    return true;
}

bool DeviceCallGate::runAsTrial(DeviceCallOrder order, CallRef call, std::string& refusal, Refusal* why) {
    uint64_t seen = 0;
    {
        // Declared before the lock, so it ends after the lock is given back (see takeTurn).
        std::optional<DeviceExchanges::Registration> stopWatch;
        std::unique_lock<std::mutex> lock(mutex_);
        if (trialRunning_ && healthOf(status_.load(std::memory_order_relaxed)) == Health::Failing) {
            // A caller that comes while the trial runs waits for its outcome (at most the trial's
            // own deadline), so a device that answers again refuses nobody; the stop ends the wait.
            lock.unlock();
            DeviceExchanges& exchanges = DeviceExchanges::process();
            stopWatch.emplace(exchanges, [this] {
                std::lock_guard<std::mutex> woken(mutex_);
                changed_.notify_all();
            });
            lock.lock();
            const auto decided = [&] {
                return exchanges.stopping() || !trialRunning_ ||
                       healthOf(status_.load(std::memory_order_relaxed)) != Health::Failing;
            };
            if (const std::optional<std::chrono::milliseconds> bound = callerWaitBound())
                changed_.wait_for(lock, *bound, decided);
            else
                changed_.wait(lock, decided);
        }
        seen = status_.load(std::memory_order_relaxed);
        if (healthOf(seen) == Health::Failing) {
            // A trial takes a free turn or none: the callers queued meanwhile are refused anyway.
            const bool turnFree = order == DeviceCallOrder::SideBySide || (!turnTaken_ && queue_.empty());
            if (!trialOpenLocked() || !turnFree || DeviceExchanges::process().stopping()) {
                refusal = failingText(reason_);
                tell(why, Refusal::Failing);
                return false;
            }
            trialRunning_ = true;
            if (order == DeviceCallOrder::OneAfterAnother) turnTaken_ = true;
        }
    }
    if (healthOf(seen) != Health::Failing) return run(order, call, refusal, why); // healthy again meanwhile
    if (order == DeviceCallOrder::OneAfterAnother)
        runHoldingTurn(call, seen, true);
    else
        runRecorded(call, seen, true);
    return true;
}

void DeviceCallGate::runRecorded(CallRef call, uint64_t seen, bool trial) {
    DeadlineRecordScope scope;
    try {
        call();
    } catch (...) {
        // An exception says nothing of whether the device answers; a missed deadline does.
        if (scope.record().missed())
            noteCallEnded(CallEnd::Missed, seen, trial, scope.record().reason());
        else if (trial)
            noteCallEnded(CallEnd::Threw, seen, trial, std::string()); // the next caller may try
        throw;
    }
    if (scope.record().missed())
        noteCallEnded(CallEnd::Missed, seen, trial, scope.record().reason());
    else if (trial || healthOf(seen) != Health::Healthy)
        noteCallEnded(CallEnd::Answered, seen, trial, std::string()); // asked while suspect, and it answered
}

bool DeviceCallGate::runInTurn(CallRef call, std::string& refusal, Refusal* why) {
    if (!takeTurn(refusal, why)) return false;
    // What the call tells is about the device as it was when the call began, not when it came.
    runHoldingTurn(call, status_.load(std::memory_order_acquire), false);
    return true;
}

void DeviceCallGate::runHoldingTurn(CallRef call, uint64_t seen, bool trial) {
    struct LeaveTurn {
        DeviceCallGate& gate;
        ~LeaveTurn() { gate.leaveTurn(); }
    } leave{*this};
    // A miss is told before the turn is given on: the next caller runs as an ordinary call of
    // the suspect spell, or is refused when this was the second miss.
    runRecorded(call, seen, trial);
}

bool DeviceCallGate::takeTurn(std::string& refusal, Refusal* why) {
    // The stop runs the watch's wake-up under the registry's lock, and the wake-up takes the
    // gate's lock; the watch's end takes the registry's lock. So the watch must end with the
    // gate's lock given back, or a stop that comes just then and this caller wait on each other
    // for ever: it is declared before the lock, which is thus released first.
    std::optional<DeviceExchanges::Registration> stopWatch;
    std::unique_lock<std::mutex> lock(mutex_);
    if (!turnTaken_ && queue_.empty()) {
        turnTaken_ = true;
        return true;
    }
    lock.unlock();
    // The service's stop wakes the callers queued for their turn: the registry's stop runs this
    // notify, under the gate's lock so that no waiter misses it.
    DeviceExchanges& exchanges = DeviceExchanges::process();
    stopWatch.emplace(exchanges, [this] {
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

void DeviceCallGate::noteCallEnded(CallEnd end, uint64_t seen, bool trial, const std::string& reason) {
    const std::string why = reason.empty() ? "an exchange missed its deadline" : reason;
    bool check = false;
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (trial) trialRunning_ = false;
        const uint64_t now = status_.load(std::memory_order_relaxed);
        if (end == CallEnd::Answered) {
            // The device answers its calls: healthy, whatever the checks found.
            if (healthOf(now) != Health::Healthy)
                status_.store(withHealth(now, Health::Healthy), std::memory_order_release);
        } else if (end == CallEnd::Missed) {
            switch (healthOf(now)) {
            case Health::Healthy:
                // One late answer: the device is suspect, and the check asks it at once.
                reason_ = why;
                countMissLocked(now, Health::Suspect);
                check = static_cast<bool>(probe_);
                break;
            case Health::Suspect:
                // Asked again in the same suspect spell, and still no answer, whatever its
                // check answered meanwhile. A call that began before the device turned suspect
                // tells nothing new.
                if (healthOf(seen) == Health::Suspect && spellOf(seen) == spellOf(now)) {
                    reason_ = why;
                    countMissLocked(now, Health::Failing);
                    failed = true;
                    check = static_cast<bool>(probe_); // its checks may have ended with an answer
                }
                break;
            case Health::Failing:
                // The trial missed: failing on, until a check answers again.
                if (trial) {
                    reason_ = why;
                    countMissLocked(now, Health::Failing);
                }
                break;
            }
        }
    }
    if (failed || trial) changed_.notify_all(); // queued callers are refused; a trial's waiters learn its outcome
    if (!check) return;
    watched_.store(true);
    DeviceCallProbes::process().watch(*this);
}

void DeviceCallGate::countMissLocked(uint64_t status, Health health) {
    status_.store(withHealth(status + 4, health), std::memory_order_release);
    lastMiss_ = Clock::now();
    checkAnswered_ = false;
}

bool DeviceCallGate::trialOpenLocked() const {
    return healthOf(status_.load(std::memory_order_relaxed)) == Health::Failing && checkAnswered_ && !trialRunning_ &&
           Clock::now() - lastMiss_ >= trialSpacing_;
}

void DeviceCallGate::noteReconnected() {
    if (healthOf(status_.load(std::memory_order_acquire)) == Health::Healthy) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (healthOf(status_.load(std::memory_order_relaxed)) != Health::Healthy) checkAnswered_ = true;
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

void DeviceCallGate::noteChecked(bool answered, uint64_t startedAt) {
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint64_t now = status_.load(std::memory_order_relaxed);
        if (answered) {
            // The device answers, but not yet a call: a suspect one stays suspect, a failing one
            // gets a trial. A check that began before the last miss found nothing about it.
            if (healthOf(now) != Health::Healthy && spellOf(now) == spellOf(startedAt)) checkAnswered_ = true;
        } else if (healthOf(now) == Health::Suspect && spellOf(now) == spellOf(startedAt)) {
            // The check of a suspect spell found no answer: the device was asked again in vain.
            // A spell that a call's answer ended meanwhile stays ended.
            countMissLocked(now, Health::Failing);
            failed = true;
        } else if (healthOf(now) == Health::Failing) {
            checkAnswered_ = false; // silent again: no trial
        }
    }
    if (failed) changed_.notify_all();
}

bool DeviceCallGate::checksDone() const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Health health = healthOf(status_.load(std::memory_order_relaxed));
    return health == Health::Healthy || (health == Health::Suspect && checkAnswered_);
}

bool DeviceCallGate::trialOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return trialOpenLocked();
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
