#pragma once
#include "core/CallRef.h"
#include "core/DeviceCallOrder.h"

#include <atomic>
#include <chrono>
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
// by side, or one after another for kinds that serialise them, first come, first served. A call
// that missed its deadline (told by the exchange plumbing, core/DeadlineRecord) makes the device
// failing: while it is, callers are refused at once with that reason, also those queued behind
// it, and no caller's call is spent on finding out whether it answers again: the gate's probe
// asks the device in the background (core/DeviceCallProbes) and its first answer, or a
// reconnect of the node, makes the device healthy. So a silent device holds a shared thread for
// one deadline, never one per caller, and a device that answers again gets the next burst whole.
// A call to a healthy device side by side costs one atomic load and takes no lock.
class DeviceCallGate {
public:
    DeviceCallGate() = default;
    // Leaves the background probes; waits for a probe of this gate in flight.
    ~DeviceCallGate();
    DeviceCallGate(const DeviceCallGate&) = delete;
    DeviceCallGate& operator=(const DeviceCallGate&) = delete;

    // "the device is failing: <reason>; calls resume once it answers again"
    static std::string failingText(const std::string& reason);
    // "no turn at the device within <n> s; try again shortly"
    static std::string turnWaitText(std::chrono::milliseconds waited);

    // How the device is asked, in the background, whether it answers at all (INode::probeAnswers);
    // set once, before calls come. Without one a failing device waits for noteAnswered().
    void setProbe(std::function<bool()> probe);

    // Runs `call` and returns true, unless the device is failing, it turned failing while this
    // caller waited for its turn, the caller's wait for its turn ran out (callerWaitDeadline), or
    // the service is stopping: then false with the reason in `refusal` and `call` not run.
    // Exceptions of `call` reach the caller.
    bool run(DeviceCallOrder order, CallRef call, std::string& refusal);

    // The device answered (a reconnect, a probe): calls reach it again.
    void noteAnswered();
    // Asks the probe once; false without one. Called by the background probes.
    bool probe();
    bool failing() const { return failing_.load(std::memory_order_acquire); }
    // Why the device is failing; empty while it is healthy.
    std::string failingReason() const;
    // One-after-another callers waiting for their turn.
    std::size_t queued() const;

private:
    bool runInTurn(CallRef call, std::string& refusal);
    bool takeTurn(std::string& refusal);
    void leaveTurn();
    // Runs the call with a deadline record and turns the gate failing when it missed.
    void runRecorded(CallRef call);
    void markFailing(const std::string& reason);

    std::atomic<bool> failing_{false}; // read without the lock by every call
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string reason_;     // why the device is failing
    uint64_t failures_ = 0;  // times the device turned failing: waiters queued before are refused
    bool turnTaken_ = false; // a one-after-another call runs
    uint64_t nextWaiter_ = 0;
    std::deque<uint64_t> queue_; // one-after-another callers waiting, first come first
    std::function<bool()> probe_;
    std::atomic<bool> watched_{false}; // ever handed to the background probes
};

} // namespace tvq
