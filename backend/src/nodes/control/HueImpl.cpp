#include "nodes/control/HueImpl.h"

namespace tvq::nodes {

HueImpl::HueImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                 Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

const NodeTypeInfo& HueImpl::typeInfo() {
    static const NodeTypeInfo info{"hue", "Philips Hue",
                                   "Philips Hue bridge — REST API V1.",
                                   80, Tcp, InOut};
    return info;
}

std::string HueImpl::type() const { return typeInfo().type; }
std::string HueImpl::displayName() const { return typeInfo().displayName; }
NodeTransport HueImpl::transport() const { return typeInfo().transport; }
NodeDirection HueImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
