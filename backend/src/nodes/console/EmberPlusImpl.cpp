#include "nodes/console/EmberPlusImpl.h"

namespace tvq::nodes {

EmberPlusImpl::EmberPlusImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

EmberPlusImpl::~EmberPlusImpl() { EmberPlusImpl::disconnect(); }

const NodeTypeInfo& EmberPlusImpl::typeInfo() {
    static const NodeTypeInfo info{"ember-plus", "Ember+",
                                   "Ember+ consumer (libember + libs101 over TCP)",
                                   9000, Tcp, InOut};
    return info;
}

std::string EmberPlusImpl::type() const { return typeInfo().type; }
std::string EmberPlusImpl::displayName() const { return typeInfo().displayName; }
NodeTransport EmberPlusImpl::transport() const { return typeInfo().transport; }
NodeDirection EmberPlusImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
