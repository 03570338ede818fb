#pragma once
#include "core/CappedMap.h"
#include "core/StubNode.h"
#include "nodes/common/SubscriberMap.h"

#include <memory>
#include <mutex>
#include <string>

namespace tvq::nodes {

class MqttConnection;

// MQTT 3.1.1 client that mirrors a broker: subscribes "#", keeps the last payload of every
// topic (raw bytes) and hands new payloads to the subscriber of the topic's path,
// "/MQTT/" followed by the topic. It publishes nothing. A lost connection makes the node
// failed; the registry's retry connects again.
//
// The broker decides what arrives, so the topic table is capped: a topic or payload above
// its limit is dropped, and once the table is full new topics are dropped (known topics
// keep being updated); drops are counted, warned about once and shown in the tree. A
// subscriber still gets every payload within the topic and payload limits.
class MqttImpl : public StubNode {
public:
    // Far above what a facility's broker carries (a few thousand topics of short texts),
    // and small enough that the tree of a full table is served within a fraction of a
    // second (bench/nodes/control/MqttTopicTree_bench.cpp), so no request holds a worker.
    static constexpr std::size_t kMaxTopics = 20000;
    static constexpr std::size_t kMaxTopicBytes = 1024;
    static constexpr std::size_t kMaxPayloadBytes = 1024 * 1024;
    static constexpr std::size_t kMaxStoredBytes = 16 * 1024 * 1024; // as mqttTopicWeight counts
    static CapLimits defaultLimits() { return {kMaxTopics, kMaxStoredBytes, kMaxTopicBytes, kMaxPayloadBytes}; }

    MqttImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
             Poco::Logger* logger, CapLimits limits = defaultLimits());
    ~MqttImpl() override;

    static const NodeTypeInfo& typeInfo();
    // The topic of a parameter path ("/MQTT/a/b" -> "a/b"); empty for any other path.
    static std::string pathToTopic(const std::string& path);

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;
    bool connect() override;
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;
    // One subscriber per topic: a second subscribe replaces the first, unsubscribe removes it.
    // (Sources that share a topic share that one subscription: see SourceFanout.)
    bool subscribe(const std::string& path, ValueCallback callback) override;
    bool unsubscribe(const std::string& path) override;

private:
    void stopClient();
    void storeTopicValue(const std::string& topic, std::string payload);
    void onConnectionLost(const std::string& reason);

    std::mutex lifecycleMutex_;
    std::unique_ptr<MqttConnection> connection_;
    std::mutex valueMutex_;
    CappedMap<std::string, std::string> values_;
    SubscriberMap subscribers_; // keyed by path
};

} // namespace tvq::nodes
