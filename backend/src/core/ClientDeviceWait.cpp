#include "core/ClientDeviceWait.h"

#include "core/DeviceCallGate.h"
#include "core/DeviceExchanges.h"
#include "core/DeviceWaitBound.h"
#include "core/WorkerPlace.h"

namespace tvq {

namespace {
thread_local ClientDeviceWait* innermostWait = nullptr;

// A refusal after the caller's own wait bound passed, or at the stop, is the caller's; before
// it, the device refused (it is failing).
bool callersOwn() {
    if (DeviceExchanges::process().stopping()) return true;
    const auto until = callerWaitDeadline();
    return until && CallerWaitClock::now() >= *until;
}
} // namespace

ClientDeviceWait::ClientDeviceWait(std::chrono::milliseconds bound)
    : deadline_(CallerWaitClock::now() + bound), previous_(innermostWait) {
    innermostWait = this;
}

ClientDeviceWait::~ClientDeviceWait() { innermostWait = previous_; }

void ClientDeviceWait::noteRefused(const std::string& reason) {
    if (innermostWait && innermostWait->refusal_.empty()) innermostWait->refusal_ = reason;
}

bool runGateForCaller(DeviceCallGate& gate, DeviceCallOrder order, CallRef call,
                      std::string& refusal) {
    if (!WorkerPlace::current()) return gate.run(order, call, refusal);
    const DeviceWaitBound::Parking parked = DeviceWaitBound::httpWorkers().park(&gate, refusal);
    if (!parked) {
        ClientDeviceWait::noteRefused(refusal);
        return false;
    }
    if (gate.run(order, call, refusal)) return true;
    if (callersOwn()) ClientDeviceWait::noteRefused(refusal);
    return false;
}

} // namespace tvq
