/*
 * Describes the "ws-generic" node kind and leaves the constructor arguments to StubNode. The
 * overrides answer from the shared descriptor, which also feeds the catalogue.
 */
#include "nodes/GenericWebsocketImpl.h"

namespace tvq::nodes {

GenericWebsocketImpl::GenericWebsocketImpl(std::string id, std::string name, std::string host, uint16_t port,
                                           std::string password, Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

// Disconnects before the base destructor runs; the qualified name rules out virtual dispatch.
GenericWebsocketImpl::~GenericWebsocketImpl() { GenericWebsocketImpl::disconnect(); }

const NodeTypeInfo& GenericWebsocketImpl::typeInfo() {
    // Built on the first call and shared by all nodes of this kind.
    static const NodeTypeInfo info{
        "ws-generic", "Generic WebSocket", "Generic WebSocket client (text frames, JSON-aware)", 8080, Tcp, InOut};
    return info;
}

std::string GenericWebsocketImpl::type() const { return typeInfo().type; }
std::string GenericWebsocketImpl::displayName() const { return typeInfo().displayName; }
NodeTransport GenericWebsocketImpl::transport() const { return typeInfo().transport; }
NodeDirection GenericWebsocketImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
