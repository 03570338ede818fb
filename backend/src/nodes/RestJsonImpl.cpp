/*
 * Describes the "rest-json" node kind on top of StubNode. Its descriptor shares port 80, Tcp and
 * Out with "http-rest", so the type string is what tells the two apart in the factory.
 */
#include "nodes/RestJsonImpl.h"

namespace tvq::nodes {

RestJsonImpl::RestJsonImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                           Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

const NodeTypeInfo& RestJsonImpl::typeInfo() {
    static const NodeTypeInfo info{"rest-json", "REST APIs (JSON)",
                                   "JSON-aware HTTP client (POST/PUT/DELETE/GET, top-level fields exposed)",
                                   80, Tcp, Out};
    return info;
}

// Read through typeInfo(), so a change to the descriptor reaches nodes and catalogue together.
std::string RestJsonImpl::type() const { return typeInfo().type; }
std::string RestJsonImpl::displayName() const { return typeInfo().displayName; }
NodeTransport RestJsonImpl::transport() const { return typeInfo().transport; }
NodeDirection RestJsonImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
