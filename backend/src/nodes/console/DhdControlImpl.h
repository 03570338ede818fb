#pragma once
#include "core/StubNode.h"

namespace tvq::nodes {

// DHD mixing console control over its WebSocket API.
class DhdControlImpl : public StubNode {
public:
    DhdControlImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger);
    ~DhdControlImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;
};

} // namespace tvq::nodes
