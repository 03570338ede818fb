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
// check, or a call that began while it was suspect, missed too. A check's answer (or a
// reconnect) does not end the suspect spell: a device may answer its check and never its calls,
// so only a call's answer makes it healthy again.
//
// While it is failing, callers are refused at once with the reason, also those queued for their
// turn, and the check asks it again every second. Once a check (or a reconnect) found it
// answering, the gate lets one call through at a time as a trial, no sooner than a second after
// the last miss (so the calls that queued behind the miss are refused, not tried); callers that
// come meanwhile wait for its outcome. The trial's answer makes the device healthy (and lets
// them through), its miss keeps it failing (and refuses them) until a check answers again. So a
// device that does not answer its calls holds a source for at most two deadlines at its onset
// and one per trial, never one per write. A call to a healthy device costs one atomic load and
// takes no lock.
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

    using Clock = std::chrono::steady_clock;
    // How long after its last miss a failing device's next trial may come.
    static constexpr std::chrono::milliseconds kTrialSpacing{1000};

    explicit DeviceCallGate(std::chrono::milliseconds trialSpacing = kTrialSpacing) : trialSpacing_(trialSpacing) {}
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
    // and a failing one for a reconnect (noteReconnected) before its trial.
    void setProbe(std::function<bool()> probe);

    // Runs `call` and returns true, unless the device is failing (and this call is not its
    // trial), it turned failing while this caller waited for its turn, the caller's wait for its
    // turn ran out (callerWaitBound), or the service is stopping: then false with the reason in
    // `refusal` (and why in `why`, when given) and `call` not run. Exceptions of `call` reach the
    // caller.
    bool run(DeviceCallOrder order, CallRef call, std::string& refusal, Refusal* why = nullptr);

    // The device answered outside a call (a reconnect): as a check's answer.
    void noteReconnected();

    // The background check (core/DeviceCallProbes), in three steps so that the gate may go away
    // while its probe runs (the probe may hold the node's last reference): the state the check
    // starts from; the probe itself (touches nothing of the gate after it asked); what it found.
    uint64_t checkStart() const { return status_.load(std::memory_order_acquire); }
    bool probe();
    // Applies what a check found.
    void noteChecked(bool answered, uint64_t startedAt);
    // Nothing left for the checks to find: the device is healthy, or suspect and its check
    // answered (a call tells the rest).
    bool checksDone() const;

    Health health() const { return healthOf(status_.load(std::memory_order_acquire)); }
    bool failing() const { return health() == Health::Failing; }
    // Why the device is failing; empty while it is healthy or only suspect.
    std::string failingReason() const;
    // The miss that made the device suspect or failing; empty while it is healthy.
    std::string missReason() const;
    // Whether a call would be let through now as a failing device's trial.
    bool trialOpen() const;
    // One-after-another callers waiting for their turn.
    std::size_t queued() const;

private:
    // The health in the low two bits, above them how many misses the gate counted: a call or a
    // check that began in one suspect spell and missed turns that spell failing, never a later
    // one; a check that began before the last miss opens no trial.
    static Health healthOf(uint64_t status) { return static_cast<Health>(status & 3u); }
    static uint64_t withHealth(uint64_t status, Health health) {
        return (status & ~uint64_t{3}) | static_cast<uint64_t>(health);
    }

    enum class CallEnd : uint8_t { Answered, Missed, Threw };

    // A failing device's caller: runs `call` as the trial when one may go, else refuses.
    bool runAsTrial(DeviceCallOrder order, CallRef call, std::string& refusal, Refusal* why);
    bool runInTurn(CallRef call, std::string& refusal, Refusal* why);
    // Runs the call in the turn this caller holds, and gives the turn on.
    void runHoldingTurn(CallRef call, uint64_t seen, bool trial);
    bool takeTurn(std::string& refusal, Refusal* why);
    void leaveTurn();
    // Runs the call with a deadline record and tells the gate what it found.
    void runRecorded(CallRef call, uint64_t seen, bool trial);
    void noteCallEnded(CallEnd end, uint64_t seen, bool trial, const std::string& reason);
    // Under the lock: a miss counted; the device is `health` now.
    void countMissLocked(uint64_t status, Health health);
    bool trialOpenLocked() const;

    std::atomic<uint64_t> status_{0}; // read without the lock by every call; written under it
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string reason_;     // why the device is suspect or failing
    const std::chrono::milliseconds trialSpacing_;
    Clock::time_point lastMiss_{};
    bool checkAnswered_ = false; // a check or a reconnect answered since the last miss
    bool trialRunning_ = false;
    bool turnTaken_ = false; // a one-after-another call runs
    uint64_t nextWaiter_ = 0;
    std::deque<uint64_t> queue_; // one-after-another callers waiting, first come first
    std::function<bool()> probe_;
    std::atomic<bool> watched_{false}; // ever handed to the background checks
};

} // namespace tvq
