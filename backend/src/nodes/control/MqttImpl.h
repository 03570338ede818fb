#pragma once
#include "core/StubNode.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tvq::nodes {

class MqttConnection;

// MQTT 3.1.1 client that mirrors a broker: subscribes "#", keeps the last payload of every
// topic (raw bytes) and hands new payloads to the subscribers of the topic's path,
// "/MQTT/" followed by the topic. It publishes nothing. A lost connection makes the node
// failed; the registry's retry connects again.
class MqttImpl : public StubNode {
public:
    MqttImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
             Poco::Logger* logger);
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
    // Every subscriber of a topic is kept; unsubscribe drops the earliest of that path's topic.
    bool subscribe(const std::string& path, ValueCallback callback) override;
    bool unsubscribe(const std::string& path) override;

private:
    struct Subscriber {
        std::string path;
        ValueCallback callback;
    };

    void stopClient();
    void storeTopicValue(const std::string& topic, std::string payload);
    void onConnectionLost(const std::string& reason);

    std::mutex lifecycleMutex_;
    std::unique_ptr<MqttConnection> connection_;
    std::mutex valueMutex_;
    std::map<std::string, std::string> values_;
    std::mutex subscriberMutex_;
    std::map<std::string, std::vector<std::shared_ptr<const Subscriber>>> subscribers_;
};

} // namespace tvq::nodes
