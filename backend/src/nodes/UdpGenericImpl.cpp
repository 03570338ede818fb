/*
 * Describes a raw UDP node on top of StubNode, which receives the constructor arguments; the four
 * accessors copy from one static record, so they cannot disagree.
 */
#include "nodes/UdpGenericImpl.h"

namespace tvq::nodes {

UdpGenericImpl::UdpGenericImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                               Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

// The qualified name binds the call statically; an override in a derived class could not run here,
// as that part is already destroyed.
UdpGenericImpl::~UdpGenericImpl() { UdpGenericImpl::disconnect(); }

const NodeTypeInfo& UdpGenericImpl::typeInfo() {
    static const NodeTypeInfo info{"udp-generic", "UDP Generic",
                                   "Raw UDP send/receive — universelles Rule-Ziel fuer beliebige UDP-Endpunkte ohne eingebautes Protokoll/Framing",
                                   5000, Udp, Out};
    return info;
}

std::string UdpGenericImpl::type() const { return typeInfo().type; }
std::string UdpGenericImpl::displayName() const { return typeInfo().displayName; }
NodeTransport UdpGenericImpl::transport() const { return typeInfo().transport; }
NodeDirection UdpGenericImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
