#pragma once
#include "core/StubNode.h"

namespace tvq::nodes {

// Philips Hue bridge over its REST API.
class HueImpl : public StubNode {
public:
    HueImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
            Poco::Logger* logger);

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;
};

} // namespace tvq::nodes
