#pragma once
#include "core/StubNode.h"

namespace tvq::nodes {

// Ember+ consumer of a device's parameter tree over TCP.
class EmberPlusImpl : public StubNode {
public:
    EmberPlusImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                  Poco::Logger* logger);
    ~EmberPlusImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;
};

} // namespace tvq::nodes
