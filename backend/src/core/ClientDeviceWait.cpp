/*
 * Carries a refused device wait from deep inside a call back to the route that asked for it. The
 * scopes of a thread form a stack linked by previous_, so they must end in reverse order on the
 * thread that made them.
 */
#include "core/ClientDeviceWait.h"

#include "core/DeviceCallGate.h"
#include "core/WorkerPlace.h"

namespace tvq {

namespace {
thread_local ClientDeviceWait* innermostWait = nullptr;
} // namespace

ClientDeviceWait::ClientDeviceWait(std::chrono::milliseconds bound)
    : bound_(bound), previous_(innermostWait) {
    innermostWait = this;
}

ClientDeviceWait::~ClientDeviceWait() { innermostWait = previous_; }

void ClientDeviceWait::noteRefused(const std::string& reason) {
    if (innermostWait && innermostWait->refusal_.empty()) innermostWait->refusal_ = reason;
}

DeviceWaitBound::Parking parkForCaller(const void* device, std::string& refusal) {
    refusal.clear();
    if (!WorkerPlace::current()) return {};
    return DeviceWaitBound::httpWorkers().park(device, refusal);
}

bool runGateForCaller(DeviceCallGate& gate, DeviceCallOrder order, CallRef call,
                      std::string& refusal) {
    if (!WorkerPlace::current()) return gate.run(order, call, refusal);
    // Held until the return, so the parking spans the wait for a turn as well as the call itself.
    const DeviceWaitBound::Parking parked = parkForCaller(&gate, refusal);
    if (!parked) {
        ClientDeviceWait::noteRefused(refusal);
        return false;
    }
    DeviceCallGate::Refusal why = DeviceCallGate::Refusal::None;
    if (gate.run(order, call, refusal, &why)) return true;
    // A TurnWait or Stopping refusal is noted; Failing reaches the caller only through false and
    // the refusal text.
    if (why != DeviceCallGate::Refusal::Failing) ClientDeviceWait::noteRefused(refusal);
    return false;
}

} // namespace tvq
