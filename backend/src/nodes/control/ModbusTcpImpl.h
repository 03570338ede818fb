#pragma once
#include "core/StubNode.h"
#include "nodes/common/TreeReadGate.h"

#include <chrono>

namespace tvq::nodes {

// Modbus TCP client (libmodbus) for PLCs and I/O modules. It keeps no connection: connect,
// tree and action each open their own, make their requests and close it, in any node state.
// Each of them ends by one deadline for the whole exchange, and only one tree read runs at a
// time (see TreeReadGate), so a device that stays silent holds one caller, not every worker.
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

    // The longest wait for one answer of the device (and for the TCP connect).
    static constexpr std::chrono::milliseconds kResponseTimeout{1500};
    // Connecting and one request (connect, action), each wait within kResponseTimeout.
    static constexpr std::chrono::milliseconds kActionBudget = 2 * kResponseTimeout;
    // Connecting and the four reads of a tree, together: the sum of those five waits, so a
    // device slow at every step gets through and one that trickles cannot hold the caller.
    static constexpr std::chrono::milliseconds kTreeBudget = 5 * kResponseTimeout;

private:
    // Reads the four tables now.
    Poco::JSON::Array::Ptr readTree();

    TreeReadGate treeGate_;
};

} // namespace tvq::nodes
