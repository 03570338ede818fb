#include "nodes/control/DmxArtNetImpl.h"

namespace tvq::nodes {

DmxArtNetImpl::DmxArtNetImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

DmxArtNetImpl::~DmxArtNetImpl() { DmxArtNetImpl::disconnect(); }

const NodeTypeInfo& DmxArtNetImpl::typeInfo() {
    static const NodeTypeInfo info{"dmx", "DMX (Art-Net)",
                                   "Art-Net OpDmx output, 512 channel universe",
                                   6454, Udp, Out};
    return info;
}

std::string DmxArtNetImpl::type() const { return typeInfo().type; }
std::string DmxArtNetImpl::displayName() const { return typeInfo().displayName; }
NodeTransport DmxArtNetImpl::transport() const { return typeInfo().transport; }
NodeDirection DmxArtNetImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
