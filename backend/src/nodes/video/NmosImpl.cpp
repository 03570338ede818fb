#include "nodes/video/NmosImpl.h"

namespace tvq::nodes {

NmosImpl::NmosImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

NmosImpl::~NmosImpl() { NmosImpl::disconnect(); }

std::string NmosImpl::type() const { return "nmos"; }
std::string NmosImpl::displayName() const { return "NMOS"; }
NodeTransport NmosImpl::transport() const { return Tcp; }
NodeDirection NmosImpl::direction() const { return InOut; }

} // namespace tvq::nodes
