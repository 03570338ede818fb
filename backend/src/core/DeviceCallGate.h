#pragma once
#include "core/DeviceCallOrder.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace tvq {

// A node's writes and actions asked from shared threads (rule dispatch, scripts, HTTP workers).
// A healthy device gets every call, however slow it answers within the kind's own deadline: side
// by side, or one after another for kinds that serialise them, first come, first served, with no
// time-out of the gate's own. A call that missed its deadline (told by the exchange plumbing,
// core/DeadlineRecord) makes the device failing: from then on callers are refused at once with
// that reason, also those queued behind it, and one trial call at a time is let through; the first
// call that ends without missing its deadline makes the device healthy again. So a silent device
// holds a shared thread for one deadline at a time, never one per caller.
class DeviceCallGate {
public:
    // "the device is failing: <reason>; calls resume after one succeeds"
    static std::string failingText(const std::string& reason);

    // Runs `call` and returns true, unless the device is failing (another trial is under way), it
    // turned failing while this caller waited for its turn, or the service is stopping: then false
    // with the reason in `refusal` and `call` not run. Exceptions of `call` reach the caller.
    bool run(DeviceCallOrder order, const std::function<void()>& call, std::string& refusal);

    // An exchange of the node's own (a reconnect) succeeded: the device answers again.
    void noteAnswered();
    // Why the device is failing; empty while it is healthy.
    std::string failingReason() const;
    // One-after-another callers waiting for their turn.
    std::size_t queued() const;

private:
    struct Admission {
        bool trial = false;
        bool turn = false; // holds the one-after-another turn
    };
    bool admit(DeviceCallOrder order, Admission& admission, std::string& refusal);
    void finish(const Admission& admission, bool missed, const std::string& reason);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string failing_;      // the reason of the missed deadline; empty while healthy
    uint64_t failures_ = 0;    // times the device turned failing: waiters queued before are refused
    bool trialRunning_ = false;
    bool turnTaken_ = false;   // a one-after-another call runs
    uint64_t nextWaiter_ = 0;
    std::deque<uint64_t> queue_; // one-after-another callers waiting, first come first
};

} // namespace tvq
