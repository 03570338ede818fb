#include "nodes/video/BrightSignImpl.h"

namespace tvq::nodes {

BrightSignImpl::BrightSignImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                               Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

const NodeTypeInfo& BrightSignImpl::typeInfo() {
    static const NodeTypeInfo info{"brightsign",
                                   "BrightSign Player",
                                   "BrightSign Local DWS (system/diagnostics/registry, Digest-Auth) + "
                                   "Norvelcom-Signage-Player-API (Widget/Video-Content) + Raw-TCP-Escape-Hatch",
                                   8080,
                                   Tcp,
                                   InOut};
    return info;
}

std::string BrightSignImpl::type() const { return typeInfo().type; }
std::string BrightSignImpl::displayName() const { return typeInfo().displayName; }
NodeTransport BrightSignImpl::transport() const { return typeInfo().transport; }
NodeDirection BrightSignImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
