/*
 * Keeps a broker's latest payloads in a capped table and passes them to subscribers, driving one
 * MqttConnection at a time. Payloads travel on the connection's thread from the message event
 * through storeTopicValue() into values_ and on to subscribers_, while subscribe() and tree() read
 * copies of the table. lifecycleMutex_ guards connection_ and valueMutex_ guards values_. The
 * event handlers here do not take lifecycleMutex_, which is what allows stopClient() to join the
 * thread while its caller holds that lock.
 */
#include "nodes/control/MqttImpl.h"

#include "core/FreeMemory.h"
#include "core/QuietLog.h"
#include "core/SubscribeRefusal.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/control/MqttClientId.h"
#include "nodes/control/MqttConnection.h"
#include "nodes/control/MqttTopicTree.h"

#include <Poco/JSON/Object.h>

namespace tvq::nodes {

namespace {

const std::string kPathPrefix = "/MQTT/";

// A table this large, once freed, is handed back to the system at once.
constexpr std::size_t kTrimAfterBytes = 1024 * 1024;

// What the user reads beside a source that names no topic: the form a topic's path takes, and
// the path this one most likely meant.
std::string badPathReason(const std::string& path) {
    // Both "a/b" and "/a/b" lead to the suggestion "/MQTT/a/b", while "/MQTT" and "/MQTT/" get the
    // form alone because they hold no topic to suggest.
    std::string reason = "bad path '" + path + "': an MQTT source is " + kPathPrefix + " followed by the topic";
    if (path == kPathPrefix || path + "/" == kPathPrefix) return reason;
    std::string topic = path;
    while (!topic.empty() && topic.front() == '/') topic.erase(0, 1);
    if (!topic.empty()) reason += " (topic " + topic + ": " + kPathPrefix + topic + ")";
    return reason;
}

} // namespace

MqttImpl::MqttImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger, CapLimits limits)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger),
      values_("MQTT topics", limits, logger, CappedMap<std::string, std::string>::Overflow::DropNew,
              mqttTopicWeight) {}

MqttImpl::~MqttImpl() {
    // The events capture this, so the thread has to be joined before any member goes away.
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    stopClient();
}

const NodeTypeInfo& MqttImpl::typeInfo() {
    static const NodeTypeInfo info{"mqtt", "MQTT",
                                   "MQTT subscriber (async_mqtt), subscribes to # and builds topic tree",
                                   1883, Tcp, InOut};
    return info;
}

std::string MqttImpl::type() const { return typeInfo().type; }
std::string MqttImpl::displayName() const { return typeInfo().displayName; }
NodeTransport MqttImpl::transport() const { return typeInfo().transport; }
NodeDirection MqttImpl::direction() const { return typeInfo().direction; }

// Only the prefix is removed: "/MQTT//a" gives the topic "/a", whose leading slash is part of its
// name. The bare prefix gives an empty topic, which callers treat as a bad path.
std::string MqttImpl::pathToTopic(const std::string& path) {
    if (path.compare(0, kPathPrefix.size(), kPathPrefix) != 0) return {};
    return path.substr(kPathPrefix.size());
}

// Returns true once an attempt is under way or already exists; whether the broker accepts it shows
// later in the state.
bool MqttImpl::connect() {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    // A lost connection still counts as running until it is stopped, so the Failed state is what
    // marks it for replacement.
    if (connection_ && connection_->running()) {
        if (state() != Failed) return true;
        stopClient();
    }
    // Set before the thread starts, since its events may set Connected or Failed at once and must
    // not be overwritten.
    setState(Connecting);

    const std::string clientId = makeMqttClientId(id_);
    MqttConnection::Events events;
    events.connected = [this] { setState(Connected); };
    events.message = [this](const std::string& topic, std::string payload) {
        storeTopicValue(topic, std::move(payload));
    };
    events.lost = [this](const std::string& reason) { onConnectionLost(reason); };
    try {
        connection_ = std::make_unique<MqttConnection>(
            MqttConnection::Settings{host(), port(), clientId, password(), id_}, logger(), std::move(events));
    } catch (const std::exception&) {
        logQuietly(logger(), Poco::Message::PRIO_ERROR, "MQTT client construction failed");
        setState(Failed);
        return false;
    }
    logQuietly(logger(), Poco::Message::PRIO_INFORMATION, "MQTT clientId = " + clientId);
    try {
        connection_->start();
    } catch (const std::exception& e) {
        logQuietly(logger(), Poco::Message::PRIO_WARNING, std::string("MQTT handshake start: ") + e.what());
        connection_.reset();
        setState(Failed);
        return false;
    }
    logQuietly(logger(), Poco::Message::PRIO_INFORMATION, "MQTT connect issued: tcp://" + host() + ":" + std::to_string(port()));
    return true;
}

void MqttImpl::disconnect() {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    stopClient();
    // Set after the join, so that no late event can replace Disconnected.
    setState(Disconnected);
}

// The caller holds lifecycleMutex_. The thread is joined before valueMutex_ is taken, because
// storeTopicValue() needs that mutex to finish; the other order could deadlock.
void MqttImpl::stopClient() {
    if (!connection_) return;
    try {
        connection_->stop();
    } catch (...) {
    }
    connection_.reset();
    std::size_t freed = 0;
    {
        std::lock_guard<std::mutex> lock(valueMutex_);
        // The size has to be read before clear() resets it; it decides below whether the freed
        // memory is worth handing back.
        freed = values_.bytes();
        values_.clear();
    }
    if (freed >= kTrimAfterBytes) releaseFreeMemory();
}

// Runs on the connection's thread, which cannot join itself, so connection_ stays until the next
// connect(), disconnect() or destruction. Until then the tree keeps showing the last values.
void MqttImpl::onConnectionLost(const std::string& reason) {
    logQuietly(logger(), Poco::Message::PRIO_WARNING, "MQTT connection lost: " + (reason.empty() ? std::string("(no cause)") : reason));
    setState(Failed);
}

void MqttImpl::storeTopicValue(const std::string& topic, std::string payload) {
    {
        std::lock_guard<std::mutex> lock(valueMutex_);
        if (!values_.admissible(topic, payload)) {
            values_.put(topic, std::move(payload)); // counted and warned about, not stored
            return;
        }
        // Stored as a copy because the payload is still needed for the subscriber, who gets it
        // even if a full table drops the topic.
        values_.put(topic, payload);
    }
    // Called without valueMutex_, so a callback may ask for the tree without deadlocking.
    subscribers_.notify(kPathPrefix + topic, payload);
}

// A topic whose value is already known is replayed to the new callback at once, on the caller's
// thread. The value is copied so that the callback runs without the lock.
bool MqttImpl::subscribe(const std::string& path, ValueCallback callback) {
    const std::string topic = pathToTopic(path);
    if (topic.empty()) {
        logQuietly(logger(), Poco::Message::PRIO_WARNING, "MQTT subscribe: bad path '" + path + "'");
        SubscribeRefusal::note(badPathReason(path));
        return false;
    }
    bool hasValue = false;
    std::string value;
    {
        std::lock_guard<std::mutex> lock(valueMutex_);
        if (const std::string* found = values_.find(topic)) {
            hasValue = true;
            value = *found;
        }
    }
    // Keyed by the full path, the same string storeTopicValue() rebuilds from prefix and topic.
    subscribers_.add(path, callback);
    if (hasValue && callback) {
        try {
            // An exception from the callback is swallowed; the subscription is already in place
            // and stays.
            callback(path, value);
        } catch (...) {
        }
    }
    logQuietly(logger(), Poco::Message::PRIO_INFORMATION, "MQTT subscribe: " + topic);
    return true;
}

bool MqttImpl::unsubscribe(const std::string& path) {
    const std::string topic = pathToTopic(path);
    if (topic.empty()) return false;
    return subscribers_.remove(path);
}

Poco::JSON::Array::Ptr MqttImpl::tree() {
    // Copied under the lock and rendered after it, so that building a large tree does not hold up
    // incoming messages.
    std::map<std::string, std::string> copy;
    std::string notice;
    {
        std::lock_guard<std::mutex> lock(valueMutex_);
        copy = values_.items();
        notice = values_.notice();
    }
    Poco::JSON::Array::Ptr children;
    if (copy.empty()) {
        children = new Poco::JSON::Array;
        Poco::JSON::Object::Ptr info = new Poco::JSON::Object;
        info->set("name", state() == Connected ? "(connected \xE2\x80\x94 no messages received yet)" : "(not connected)");
        info->set("type", "info");
        children->add(info);
    } else {
        children = mqttTopicTree(copy);
    }
    addNoticeLeaf(children, notice);
    return deviceTree("MQTT", children);
}

} // namespace tvq::nodes
