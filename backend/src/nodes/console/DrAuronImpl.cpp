#include "nodes/console/DrAuronImpl.h"

namespace tvq::nodes {

DrAuronImpl::DrAuronImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                         Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

DrAuronImpl::~DrAuronImpl() { DrAuronImpl::disconnect(); }

const NodeTypeInfo& DrAuronImpl::typeInfo() {
    static const NodeTypeInfo info{
        "dr-auron",
        "D&R Auron",
        "D&R Auron mixing console — Websocket API (ws://<host>/auron), subscribes all topics for live push",
        80,
        Tcp,
        InOut};
    return info;
}

std::string DrAuronImpl::type() const { return typeInfo().type; }
std::string DrAuronImpl::displayName() const { return typeInfo().displayName; }
NodeTransport DrAuronImpl::transport() const { return typeInfo().transport; }
NodeDirection DrAuronImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
