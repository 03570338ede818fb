#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace tvq {

// One device write or action of a node at a time, for callers on shared threads (HTTP
// workers, rule dispatch). The caller that gets the turn makes its exchange, bounded by the
// kind's own deadline; a caller that comes meanwhile waits for the turn at most kTurnWait and
// is then refused with busyText(). So a silent or trickling device holds one shared thread per
// node for one exchange deadline, never one per caller, and never a queue of them one after
// another. Writes that do not wait on the device (a datagram, a queued frame) take the turn for
// microseconds and so never meet a refusal.
class DeviceCallGate {
public:
    // Long enough for a device that answers at all to finish the exchange before, short
    // enough that forty callers refused one after another leave the HTTP workers free.
    static constexpr std::chrono::milliseconds kTurnWait{200};

    // "the device is busy with another exchange (waited 0.2 s for its end)"
    static std::string busyText();

    // Runs `call` when the turn comes within kTurnWait and returns true; false (call not run)
    // otherwise. Exceptions of `call` reach the caller, with the turn given back.
    bool run(const std::function<void()>& call);

private:
    std::mutex mutex_;
    std::condition_variable turnFree_;
    bool busy_ = false;
};

} // namespace tvq
