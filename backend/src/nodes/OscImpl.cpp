/*
 * Describes the "osc" node kind, a send-only target, on top of StubNode, with one descriptor
 * behind the overrides and the catalogue entry.
 */
#include "nodes/OscImpl.h"

namespace tvq::nodes {

OscImpl::OscImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                 Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

// Disconnects before the base destructor runs, without virtual dispatch.
OscImpl::~OscImpl() { OscImpl::disconnect(); }

const NodeTypeInfo& OscImpl::typeInfo() {
    // The default port appears twice, in the description text and as the value after it; change
    // both together.
    static const NodeTypeInfo info{
        "osc",
        "OSC",
        "Sendet OSC 1.0 ueber UDP als Rule-Ziel an die Module eines Playout-Systems. Nur Senden, kein Empfang; der "
        "Port wird je empfangendem Modul gewaehlt, voreingestellt ist 9253.",
        9253,
        Osc,
        Out};
    return info;
}

std::string OscImpl::type() const { return typeInfo().type; }
std::string OscImpl::displayName() const { return typeInfo().displayName; }
NodeTransport OscImpl::transport() const { return typeInfo().transport; }
NodeDirection OscImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
