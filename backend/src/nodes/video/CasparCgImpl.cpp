#include "nodes/video/CasparCgImpl.h"

namespace tvq::nodes {

CasparCgImpl::CasparCgImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                           Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

const NodeTypeInfo& CasparCgImpl::typeInfo() {
    static const NodeTypeInfo info{"casparcg", "CasparCG",
                                   "CasparCG playout (AMCP over TCP).",
                                   5250, Tcp, InOut};
    return info;
}

std::string CasparCgImpl::type() const { return typeInfo().type; }
std::string CasparCgImpl::displayName() const { return typeInfo().displayName; }
NodeTransport CasparCgImpl::transport() const { return typeInfo().transport; }
NodeDirection CasparCgImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
