#pragma once
#include "core/StubNode.h"

namespace tvq::nodes {

// Modbus TCP client (libmodbus) for PLCs and I/O modules. It keeps no connection: connect,
// tree and action each open their own, make their requests and close it, in any node state.
// Action paths: /register/<a> (write one holding register), /coil/<a> (write one coil),
// /read/<holding|input|coil|discrete>/<a>/<n> (read up to 125 items). Addresses and register
// values must lie in 0..65535.
class ModbusTcpImpl : public StubNode {
public:
    ModbusTcpImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                  Poco::Logger* logger);

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;
    bool connect() override;
    Poco::JSON::Array::Ptr tree() override;
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;
};

} // namespace tvq::nodes
