#include "nodes/console/DhdControlImpl.h"

namespace tvq::nodes {

DhdControlImpl::DhdControlImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                               Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

DhdControlImpl::~DhdControlImpl() { DhdControlImpl::disconnect(); }

const NodeTypeInfo& DhdControlImpl::typeInfo() {
    static const NodeTypeInfo info{"dhd-api", "Control API (Websocket)",
                                   "DHD Core/AES67 control via WebSocket /api/ws",
                                   80, Tcp, InOut};
    return info;
}

std::string DhdControlImpl::type() const { return typeInfo().type; }
std::string DhdControlImpl::displayName() const { return typeInfo().displayName; }
NodeTransport DhdControlImpl::transport() const { return typeInfo().transport; }
NodeDirection DhdControlImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
