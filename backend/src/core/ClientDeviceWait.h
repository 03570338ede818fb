#pragma once
#include "core/CallRef.h"
#include "core/CallerWaitDeadline.h"
#include "core/DeviceCallOrder.h"
#include "core/DeviceWaitBound.h"

#include <chrono>
#include <string>

namespace tvq {

class DeviceCallGate;

// Held by a route whose request waits on devices for its client (a value whose rules write, a
// rule fired by hand, a script run). The caller waits for each turn at a device at most `bound`
// (CallerWaitBoundScope): longer, the client is better told to come back. A device wait refused
// on the way for the caller's own sake (its wait for a turn ran out, the device's share of
// waiting workers was full, the service stops) is noted, so the route answers 503 with that
// reason. A write refused because the device is failing is the rule's outcome, logged as every
// other write's: the request did what it was asked and is answered so, however long it took.
class ClientDeviceWait {
public:
    // Ten seconds: the longest exchange deadline of the request kinds (HTTP, REST JSON, NMOS,
    // BrightSign) fits once, so a burst to a healthy device that answers within a second all goes
    // through, and a caller queued behind a silent device hears within its deadline plus ten
    // seconds.
    static constexpr std::chrono::seconds kBound{10};

    explicit ClientDeviceWait(std::chrono::milliseconds bound = kBound);
    ~ClientDeviceWait();
    ClientDeviceWait(const ClientDeviceWait&) = delete;
    ClientDeviceWait& operator=(const ClientDeviceWait&) = delete;

    // The first refusal noted; empty when none.
    const std::string& refusal() const { return refusal_; }

    // Notes a refusal for the calling thread's innermost ClientDeviceWait; nothing without one.
    static void noteRefused(const std::string& reason);

private:
    CallerWaitBoundScope bound_;
    ClientDeviceWait* previous_;
    std::string refusal_;
};

// On an HTTP worker: parks the worker on `device` for a wait there (DeviceWaitBound), `refusal`
// telling why when it was refused (the stop, a flood). Anywhere else: nothing to park, and no
// refusal.
DeviceWaitBound::Parking parkForCaller(const void* device, std::string& refusal);

// DeviceCallGate::run for a call asked on any shared thread. On an HTTP worker the worker parks
// on the device for the call (DeviceWaitBound: its place given back meanwhile), and a refusal
// that is the caller's own (see ClientDeviceWait) is noted for the route; a device that is
// failing is not. Anywhere else (a node's
// own thread dispatching rules) it is the gate's run alone.
bool runGateForCaller(DeviceCallGate& gate, DeviceCallOrder order, CallRef call,
                      std::string& refusal);

} // namespace tvq
