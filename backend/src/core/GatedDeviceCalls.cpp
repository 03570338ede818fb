/*
 * Passes a node's set and action through its gate, or calls the node directly when it has none.
 * The gated call is a lambda that stores the node's answer in a local, and the gate runner's
 * result decides whether that answer or the refusal goes back.
 */
#include "core/GatedDeviceCalls.h"

#include "core/ClientDeviceWait.h"
#include "core/DeviceCallGate.h"

namespace tvq {

bool gatedSet(INode& node, const std::string& path, const std::string& value, std::string& refusal) {
    refusal.clear();
    DeviceCallGate* gate = node.callGate();
    if (!gate) return node.set(path, value);
    bool sent = false;
    if (!runGateForCaller(*gate, node.deviceCallOrder(), [&] { sent = node.set(path, value); }, refusal)) return false;
    return sent;
}

Poco::JSON::Object::Ptr gatedAction(INode& node, const std::string& path, const std::string& value, bool* refused) {
    if (refused) *refused = false;
    DeviceCallGate* gate = node.callGate();
    if (!gate) return node.action(path, value);
    Poco::JSON::Object::Ptr answer;
    std::string refusal;
    if (runGateForCaller(*gate, node.deviceCallOrder(), [&] { answer = node.action(path, value); }, refusal))
        return answer;
    // Cleared on entry and set only here, so an action that fails by itself leaves it false.
    if (refused) *refused = true;
    Poco::JSON::Object::Ptr error = new Poco::JSON::Object;
    error->set("ok", false);
    error->set("error", refusal);
    return error;
}

} // namespace tvq
