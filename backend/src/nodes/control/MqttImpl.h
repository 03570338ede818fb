#pragma once
#include "core/StubNode.h"

namespace tvq::nodes {

// MQTT client that mirrors a broker's topics.
class MqttImpl : public StubNode {
public:
    MqttImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
             Poco::Logger* logger);

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;
};

} // namespace tvq::nodes
