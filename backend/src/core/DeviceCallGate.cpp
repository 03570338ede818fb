#include "core/DeviceCallGate.h"

#include "core/DeadlineRecord.h"
#include "core/DeviceExchanges.h"

#include <algorithm>
#include <optional>

namespace tvq {

std::string DeviceCallGate::failingText(const std::string& reason) {
    return "the device is failing: " + reason + "; calls resume after one succeeds";
}

bool DeviceCallGate::run(DeviceCallOrder order, const std::function<void()>& call, std::string& refusal) {
    refusal.clear();
    Admission admission;
    if (!admit(order, admission, refusal)) return false;
    bool missed = false;
    std::string reason;
    {
        DeadlineRecordScope scope;
        try {
            call();
        } catch (...) {
            finish(admission, scope.record().missed(), scope.record().reason());
            throw;
        }
        missed = scope.record().missed();
        reason = scope.record().reason();
    }
    finish(admission, missed, reason);
    return true;
}

bool DeviceCallGate::admit(DeviceCallOrder order, Admission& admission, std::string& refusal) {
    DeviceExchanges& exchanges = DeviceExchanges::process();
    const auto refuseWhenStopping = [&] {
        if (!exchanges.stopping()) return false;
        refusal = DeviceExchanges::stoppingText();
        return true;
    };
    // The service's stop wakes the callers queued for their turn: the registry's stop runs this
    // notify, under the gate's lock so that no waiter misses it.
    std::optional<DeviceExchanges::Registration> stopWatch;
    if (order == DeviceCallOrder::OneAfterAnother)
        stopWatch.emplace(exchanges, [this] {
            std::lock_guard<std::mutex> lock(mutex_);
            changed_.notify_all();
        });

    std::unique_lock<std::mutex> lock(mutex_);
    if (refuseWhenStopping()) return false;
    if (!failing_.empty()) {
        if (trialRunning_) {
            refusal = failingText(failing_);
            return false;
        }
        trialRunning_ = true;
        admission.trial = true;
    }
    if (order == DeviceCallOrder::OneAfterAnother) {
        if (turnTaken_ || !queue_.empty()) {
            const uint64_t me = nextWaiter_++;
            const uint64_t failuresBefore = failures_;
            queue_.push_back(me);
            changed_.wait(lock, [&] {
                return exchanges.stopping() || failures_ != failuresBefore || (!turnTaken_ && queue_.front() == me);
            });
            queue_.erase(std::find(queue_.begin(), queue_.end(), me));
            if (exchanges.stopping() || failures_ != failuresBefore) {
                if (admission.trial) trialRunning_ = false;
                if (!refuseWhenStopping()) refusal = failingText(failing_);
                lock.unlock();
                changed_.notify_all(); // the next in the queue may be at the front now
                return false;
            }
        }
        turnTaken_ = true;
        admission.turn = true;
    }
    return true;
}

void DeviceCallGate::finish(const Admission& admission, bool missed, const std::string& reason) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (admission.turn) turnTaken_ = false;
        if (admission.trial) trialRunning_ = false;
        if (missed) {
            if (failing_.empty()) ++failures_;
            failing_ = reason.empty() ? "an exchange missed its deadline" : reason;
        } else {
            failing_.clear();
        }
    }
    changed_.notify_all();
}

void DeviceCallGate::noteAnswered() {
    std::lock_guard<std::mutex> lock(mutex_);
    failing_.clear();
}

std::string DeviceCallGate::failingReason() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failing_;
}

std::size_t DeviceCallGate::queued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

} // namespace tvq
