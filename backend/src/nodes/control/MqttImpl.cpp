#include "nodes/control/MqttImpl.h"

namespace tvq::nodes {

MqttImpl::MqttImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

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

} // namespace tvq::nodes
