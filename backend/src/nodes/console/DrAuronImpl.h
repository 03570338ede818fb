#pragma once
#include "core/StubNode.h"

namespace tvq::nodes {

// D&R Auron mixing console over its WebSocket API.
class DrAuronImpl : public StubNode {
public:
    DrAuronImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                Poco::Logger* logger);
    ~DrAuronImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;
};

} // namespace tvq::nodes
