#include "nodes/video/BlackmagicAtemImpl.h"

namespace tvq::nodes {

BlackmagicAtemImpl::BlackmagicAtemImpl(std::string id, std::string name, std::string host, uint16_t port,
                                       std::string password, Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

BlackmagicAtemImpl::~BlackmagicAtemImpl() { BlackmagicAtemImpl::disconnect(); }

const NodeTypeInfo& BlackmagicAtemImpl::typeInfo() {
    static const NodeTypeInfo info{"blackmagic-atem",
                                   "Blackmagic ATEM",
                                   "ATEM switcher control via UDP/9910 (Hello-Handshake + reachability)",
                                   9910,
                                   Udp,
                                   InOut};
    return info;
}

std::string BlackmagicAtemImpl::type() const { return typeInfo().type; }
std::string BlackmagicAtemImpl::displayName() const { return typeInfo().displayName; }
NodeTransport BlackmagicAtemImpl::transport() const { return typeInfo().transport; }
NodeDirection BlackmagicAtemImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
