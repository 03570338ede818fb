#pragma once
#include "core/StubNode.h"

namespace tvq::nodes {

// vMix over its TCP control protocol.
class VmixApiImpl : public StubNode {
public:
    VmixApiImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                Poco::Logger* logger);
    ~VmixApiImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;
};

} // namespace tvq::nodes
