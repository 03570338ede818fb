#include "nodes/control/SnmpImpl.h"

namespace tvq::nodes {

SnmpImpl::SnmpImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

const NodeTypeInfo& SnmpImpl::typeInfo() {
    static const NodeTypeInfo info{"snmp", "SNMP",
                                   "SNMP v2c GET (hand-rolled BER) on UDP/161. Polls MIB-II system group.",
                                   161, Udp, Out};
    return info;
}

std::string SnmpImpl::type() const { return typeInfo().type; }
std::string SnmpImpl::displayName() const { return typeInfo().displayName; }
NodeTransport SnmpImpl::transport() const { return typeInfo().transport; }
NodeDirection SnmpImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
