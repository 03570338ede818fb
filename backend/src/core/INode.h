#pragma once
#include "core/DeviceCallOrder.h"
#include "core/NodeTypes.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>

#include <cstdint>
#include <functional>
#include <string>

namespace tvq {

class DeviceCallGate;

// One live connection to one device or service. The rest of the system drives every
// node kind only through this interface.
class INode {
public:
    using StateCallback = std::function<void(NodeState)>;
    using ValueCallback = std::function<void(const std::string& path, const std::string& value)>;

    virtual ~INode() = default;

    virtual std::string id() const = 0;
    virtual std::string type() const = 0;
    virtual std::string displayName() const = 0;
    virtual std::string host() const = 0;
    virtual uint16_t port() const = 0;
    virtual NodeTransport transport() const = 0;
    virtual NodeDirection direction() const = 0;
    virtual void setOptions(const std::string& optionsJson) = 0;
    virtual std::string options() const = 0;
    // Starts the connection; progress is reported through the state callback.
    virtual bool connect() = 0;
    virtual void disconnect() = 0;
    // The node could not even be started (no thread to run its connect): it goes "failed"
    // with the reason logged, so the supervisor retries it later.
    virtual void markFailed(const std::string& reason) { (void)reason; }
    virtual NodeState state() const = 0;
    virtual void setStateCallback(StateCallback callback) = 0;
    virtual Poco::JSON::Object::Ptr toStatusJson() const = 0;
    // Parameter tree: folders {"name","type","children"} and leaves {"name","type","value"[,"readonly"]}.
    virtual Poco::JSON::Array::Ptr tree() = 0;
    // Kind-specific action; answers at least {"ok": bool} and "error" on failure.
    virtual Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) = 0;
    // Reports every value of a parameter path on the node's own thread until unsubscribed.
    virtual bool subscribe(const std::string& path, ValueCallback callback) = 0;
    virtual bool unsubscribe(const std::string& path) = 0;
    // Writes one parameter value to the device; true when it was sent.
    virtual bool set(const std::string& path, const std::string& value) = 0;
    // The gate that writes and actions asked from shared threads pass (core/GatedDeviceCalls);
    // none: they are called directly.
    virtual DeviceCallGate* callGate() { return nullptr; }
    // Whether the kind's device calls run side by side or one after another (DeviceCallGate).
    virtual DeviceCallOrder deviceCallOrder() const { return DeviceCallOrder::SideBySide; }
    // Whether the device answers at all now; asked in the background while the gate holds the
    // device suspect or failing (core/DeviceCallProbes), never from a caller. Kinds without a connection ask
    // the device as their connect does. The default, for kinds that keep a connection, is that
    // connection being up: its keep-alive ends a connection the device no longer answers on,
    // and a reconnect tells the gate on its own.
    virtual bool probeAnswers() { return state() == Connected; }
};

} // namespace tvq
