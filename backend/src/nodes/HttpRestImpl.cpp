/*
 * Describes the "http-rest" node kind, whose descriptor has direction Out, on top of StubNode.
 * Nodes and the catalogue read that one descriptor.
 */
#include "nodes/HttpRestImpl.h"

namespace tvq::nodes {

HttpRestImpl::HttpRestImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                           Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

const NodeTypeInfo& HttpRestImpl::typeInfo() {
    // The type text must equal the kind's row in the factory table, or a listed kind could not be
    // created.
    static const NodeTypeInfo info{"http-rest", "HTTP",
                                   "Generic REST/HTTP client (GET/POST/PUT/DELETE, optional Bearer)",
                                   80, Tcp, Out};
    return info;
}

std::string HttpRestImpl::type() const { return typeInfo().type; }
std::string HttpRestImpl::displayName() const { return typeInfo().displayName; }
NodeTransport HttpRestImpl::transport() const { return typeInfo().transport; }
NodeDirection HttpRestImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
