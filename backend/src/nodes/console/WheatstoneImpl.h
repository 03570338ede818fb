#pragma once
#include "core/StubNode.h"

namespace tvq::nodes {

// Wheatstone WheatNet-IP control surface over TCP.
class WheatstoneImpl : public StubNode {
public:
    WheatstoneImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger);
    ~WheatstoneImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;
};

} // namespace tvq::nodes
