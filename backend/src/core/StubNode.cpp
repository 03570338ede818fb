/*
 * Gives a node defaults that need no device: connecting succeeds without network traffic, while
 * actions, subscribes and writes are refused. Connecting, disconnecting and failing all go through
 * setState, which swaps the atomic state, tells the call gate of a new connection and then calls
 * the observer on the same thread. The status JSON combines the settings fixed at construction
 * with the current state and the virtual getters a node kind overrides.
 */
#include "core/StubNode.h"

#include "core/OutsideJson.h"

#include <Poco/Exception.h>

namespace tvq {

StubNode::StubNode(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger)
    : id_(std::move(id)), name_(std::move(name)), host_(std::move(host)), port_(port),
      password_(std::move(password)), logger_(logger) {}

std::string StubNode::name() const {
    std::lock_guard<std::mutex> lock(nameMutex_);
    return name_;
}

void StubNode::setState(NodeState next) {
    // The exchange makes one caller the owner of each change: if two threads set Failed at once,
    // just one sees a different previous value and goes on to notify.
    const int32_t previous = state_.exchange(next);
    if (previous == next) return;
    // A reconnect says the device answers, as its check does: a failing one gets a trial call.
    if (next == Connected) callGate_.noteReconnected();
    std::shared_ptr<const StateCallback> callback;
    {
        // Only the handle is copied under the lock. The call runs outside it, so an observer may
        // replace itself through setStateCallback without deadlock, and the copy keeps the
        // function alive meanwhile.
        std::lock_guard<std::mutex> lock(callbackMutex_);
        callback = stateCallback_;
    }
    if (callback && *callback) {
        try {
            (*callback)(next);
        } catch (...) {
            // The state has changed already; a failing observer must not disturb the node.
        }
    }
}

void StubNode::setStateCallback(StateCallback callback) {
    std::shared_ptr<const StateCallback> handle;
    if (callback) handle = std::make_shared<const StateCallback>(std::move(callback));
    std::lock_guard<std::mutex> lock(callbackMutex_);
    // The swap leaves the old callback in handle, which is declared before the lock and so
    // destroyed after it is released. An empty callback swaps in null, which ends notification.
    stateCallback_.swap(handle);
}

bool StubNode::connect() {
    // Passing through Connecting means that a connect on an already connected node still reports
    // two changes and notes a reconnect at the gate.
    setState(Connecting);
    try {
        if (logger_)
            logger_->information("Node " + type() + " (" + id_ + ") connect stub @ " + host_ + ":" +
                                 std::to_string(port_));
    } catch (...) {
    }
    setState(Connected);
    return true;
}

void StubNode::disconnect() {
    try {
        if (logger_) logger_->information("Node " + type() + " (" + id_ + ") disconnect stub");
    } catch (...) {
    }
    setState(Disconnected);
}

void StubNode::markFailed(const std::string& reason) {
    try {
        if (logger_) logger_->error("Node " + type() + " (" + id_ + ") failed: " + reason);
    } catch (...) {
    }
    // The reason goes to the log alone; the observer receives just the state. A second failure in
    // a row is logged again but not reported.
    setState(Failed);
}

Poco::JSON::Object::Ptr StubNode::toStatusJson() const {
    Poco::JSON::Object::Ptr json = new Poco::JSON::Object;
    try {
        json->set("id", id_);
        json->set("name", name());
        json->set("type", type());
        json->set("displayName", displayName());
        json->set("ip", host_);
        json->set("port", static_cast<int>(port_));
        json->set("state", std::string(nodeStateText(state_.load())));
        json->set("transport", std::string(nodeTransportText(transport())));
        json->set("direction", std::string(nodeDirectionText(direction())));
        // Whether a password or token is stored, never which: an edit form keeps it unless replaced.
        json->set("hasPassword", !password_.empty());
        const std::string opts = options();
        if (!opts.empty()) {
            try {
                auto parsed = parseOutsideJson(opts);
                // Valid JSON of another type, such as [1], is left out as well, and the other
                // fields stay.
                if (parsed.type() == typeid(Poco::JSON::Object::Ptr))
                    json->set("options", parsed.extract<Poco::JSON::Object::Ptr>());
            } catch (const Poco::Exception&) {
                // Options that are not a JSON object are simply not shown.
            }
        }
    } catch (const Poco::Exception& e) {
        if (logger_) logger_->error("StubNode::toStatusJson failed: " + e.displayText());
    } catch (...) {
    }
    return json;
}

Poco::JSON::Array::Ptr StubNode::tree() {
    Poco::JSON::Array::Ptr roots = new Poco::JSON::Array;
    try {
        Poco::JSON::Object::Ptr device = new Poco::JSON::Object;
        device->set("name", displayName());
        device->set("type", "device");
        Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
        Poco::JSON::Object::Ptr info = new Poco::JSON::Object;
        info->set("name", "Plugin-Stub — Tree noch nicht implementiert.");
        info->set("type", "info");
        children->add(info);
        device->set("children", children);
        // Added last, so an exception while building yields an empty array rather than a
        // half-filled device.
        roots->add(device);
    } catch (...) {
    }
    return roots;
}

Poco::JSON::Object::Ptr StubNode::action(const std::string&, const std::string&) {
    Poco::JSON::Object::Ptr result = new Poco::JSON::Object;
    result->set("ok", false);
    result->set("error", "action not supported by " + type());
    return result;
}

bool StubNode::subscribe(const std::string&, ValueCallback) { return false; }
bool StubNode::unsubscribe(const std::string&) { return false; }
bool StubNode::set(const std::string&, const std::string&) { return false; }

} // namespace tvq
