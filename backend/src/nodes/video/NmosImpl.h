#pragma once
#include "core/StubNode.h"

namespace tvq::nodes {

// NMOS device node. Created by the factory but not offered in the kind list.
class NmosImpl : public StubNode {
public:
    NmosImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
             Poco::Logger* logger);
    ~NmosImpl() override;

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;
};

} // namespace tvq::nodes
