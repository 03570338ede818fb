#include "core/GatedDeviceCalls.h"

#include "core/DeviceCallGate.h"

namespace tvq {

bool setWithinTurn(INode& node, const std::string& path, const std::string& value, std::string& refusal) {
    refusal.clear();
    DeviceCallGate* gate = node.callGate();
    if (!gate) return node.set(path, value);
    bool sent = false;
    if (!gate->run([&] { sent = node.set(path, value); })) {
        refusal = DeviceCallGate::busyText();
        return false;
    }
    return sent;
}

Poco::JSON::Object::Ptr actionWithinTurn(INode& node, const std::string& path, const std::string& value,
                                         bool* refused) {
    if (refused) *refused = false;
    DeviceCallGate* gate = node.callGate();
    if (!gate) return node.action(path, value);
    Poco::JSON::Object::Ptr answer;
    if (gate->run([&] { answer = node.action(path, value); })) return answer;
    if (refused) *refused = true;
    Poco::JSON::Object::Ptr busy = new Poco::JSON::Object;
    busy->set("ok", false);
    busy->set("error", DeviceCallGate::busyText());
    return busy;
}

} // namespace tvq
