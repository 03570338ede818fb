#include "nodes/video/VmixApiImpl.h"

namespace tvq::nodes {

VmixApiImpl::VmixApiImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                         Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

VmixApiImpl::~VmixApiImpl() { VmixApiImpl::disconnect(); }

const NodeTypeInfo& VmixApiImpl::typeInfo() {
    static const NodeTypeInfo info{"vmix-api", "vMix API v2",
                                   "vMix v2 TCP control protocol with TALLY+ACTS subscribe (port 8099)",
                                   8099, Tcp, InOut};
    return info;
}

std::string VmixApiImpl::type() const { return typeInfo().type; }
std::string VmixApiImpl::displayName() const { return typeInfo().displayName; }
NodeTransport VmixApiImpl::transport() const { return typeInfo().transport; }
NodeDirection VmixApiImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
