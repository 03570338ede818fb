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
// by side, or one after another for kinds that serialise them, first come, first served.
//
// A call that missed its deadline (told by the exchange plumbing, core/DeadlineRecord) makes the
// device suspect, not failing: one late answer says little. The background check asks it at once
// (core/DeviceCallProbes) and calls go on meanwhile as ordinary calls with their own deadline,
// also those queued behind the late one, so writes queued behind a late answer run late but in
// order. The device turns failing only when it is asked again and still does not answer: the
// check, or a call that began while it was suspect, missed too. While it is failing, callers
// are refused at once with the reason, also those queued for their turn, and the check asks it
// again every second. Any answer (a call's, the check's, a reconnect of the node) makes the
// device healthy. So a silent device holds a source for at most two deadlines at its onset,
// never one per write. A call to a healthy device costs one atomic load and takes no lock.
class DeviceCallGate {
public:
    enum class Health : uint8_t { Healthy, Suspect, Failing };
    // Why run() refused a call.
    enum class Refusal : uint8_t {
        None,
        Failing,  // the device is failing: the write's own outcome, not its caller's
        TurnWait, // the caller's own wait for its turn ran out (callerWaitBound)
        Stopping, // the service stops
    };

    DeviceCallGate() = default;
    // Leaves the background checks; waits for a check of this gate in flight.
    ~DeviceCallGate();
    DeviceCallGate(const DeviceCallGate&) = delete;
    DeviceCallGate& operator=(const DeviceCallGate&) = delete;

    // "the device is failing: <reason>; calls resume once it answers again"
    static std::string failingText(const std::string& reason);
    // "no turn at the device within <n> s; try again shortly"
    static std::string turnWaitText(std::chrono::milliseconds waited);

    // How the device is asked, in the background, whether it answers at all (INode::probeAnswers);
    // set once, before calls come. Without one a suspect device waits for the next call to tell,
    // and a failing one for noteAnswered().
    void setProbe(std::function<bool()> probe);

    // Runs `call` and returns true, unless the device is failing, it turned failing while this
    // caller waited for its turn, the caller's wait for its turn ran out (callerWaitBound), or
    // the service is stopping: then false with the reason in `refusal` (and why in `why`, when
    // given) and `call` not run. Exceptions of `call` reach the caller.
    bool run(DeviceCallOrder order, CallRef call, std::string& refusal, Refusal* why = nullptr);

    // The device answered (a reconnect, a check): calls reach it again.
    void noteAnswered();

    // The background check (core/DeviceCallProbes), in three steps so that the gate may go away
    // while its probe runs (the probe may hold the node's last reference): the state the check
    // starts from; the probe itself (touches nothing of the gate after it asked); what it found.
    uint64_t checkStart() const { return status_.load(std::memory_order_acquire); }
    bool probe();
    // Applies a check's answer; true when the device is healthy afterwards.
    bool noteChecked(bool answered, uint64_t startedAt);

    Health health() const { return healthOf(status_.load(std::memory_order_acquire)); }
    bool failing() const { return health() == Health::Failing; }
    // Why the device is failing; empty while it is healthy or only suspect.
    std::string failingReason() const;
    // The miss that made the device suspect or failing; empty while it is healthy.
    std::string missReason() const;
    // One-after-another callers waiting for their turn.
    std::size_t queued() const;

private:
    // The health in the low two bits, above them how often the device turned suspect: a call
    // or a check that began in one suspect spell and missed turns that spell failing, never a
    // later one.
    static Health healthOf(uint64_t status) { return static_cast<Health>(status & 3u); }
    static uint64_t withHealth(uint64_t status, Health health) {
        return (status & ~uint64_t{3}) | static_cast<uint64_t>(health);
    }

    bool runInTurn(CallRef call, std::string& refusal, Refusal* why);
    bool takeTurn(std::string& refusal, Refusal* why);
    void leaveTurn();
    // Runs the call with a deadline record and tells the gate what it found.
    void runRecorded(CallRef call, uint64_t seen);
    void noteCallEnded(bool missed, uint64_t seen, const std::string& reason);
    void noteMissed(uint64_t seen, const std::string& reason);
    // Under the lock: the device turns failing; queued callers are refused.
    void turnFailingLocked(uint64_t status);

    std::atomic<uint64_t> status_{0}; // read without the lock by every call; written under it
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string reason_;     // why the device is suspect or failing
    bool turnTaken_ = false; // a one-after-another call runs
    uint64_t nextWaiter_ = 0;
    std::deque<uint64_t> queue_; // one-after-another callers waiting, first come first
    std::function<bool()> probe_;
    std::atomic<bool> watched_{false}; // ever handed to the background checks
};

} // namespace tvq
