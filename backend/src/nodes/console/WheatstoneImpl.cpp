#include "nodes/console/WheatstoneImpl.h"

namespace tvq::nodes {

WheatstoneImpl::WheatstoneImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                               Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

WheatstoneImpl::~WheatstoneImpl() { WheatstoneImpl::disconnect(); }

const NodeTypeInfo& WheatstoneImpl::typeInfo() {
    static const NodeTypeInfo info{
        "wheatstone",
        "Wheatstone",
        "Wheatstone WheatNet-IP control surface — TCP text protocol (<INPUT:n|ON:1>), subscribe-driven",
        55777,
        Tcp,
        InOut};
    return info;
}

std::string WheatstoneImpl::type() const { return typeInfo().type; }
std::string WheatstoneImpl::displayName() const { return typeInfo().displayName; }
NodeTransport WheatstoneImpl::transport() const { return typeInfo().transport; }
NodeDirection WheatstoneImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
