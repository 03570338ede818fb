// What one connected node of the common kinds holds: the estimate that bounds the number of
// nodes must cover each of them.
#include "core/NodeLimits.h"
#include "core/NodeManager.h"
#include "nodes/NodeFactory.h"
#include "peers/ModbusServer.h"
#include "support/HeldPerNode.h"
#include "support/LogCapture.h"
#include "support/PythonPeer.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace tvq {
namespace {

// Each kind is measured on its own and held against both per-node limits. These are upper bounds,
// so a kind that holds less passes, but one that needs more means the estimate no longer covers
// it.
TEST(NodeLimitsEstimate, ConnectedNodesOfTheCommonKindsStayWithinIt) {
    test::LogCapture log;
    NodeManager manager{log.logger(), nodes::nodeKinds()};
    test::ModbusServer modbus;
    test::PythonPeer websocket("ws_generic_peer.py", {"serve", "0", ""});
    // The peer's first output line is the port it serves on, so it has to be read before the table
    // below can be filled.
    const auto websocketPort = static_cast<uint16_t>(std::stoi(websocket.readLine()));
    const struct {
        std::string type;
        uint16_t port;
    } kinds[] = {
        {"udp-generic", 40999}, {"osc", 40998}, {"dmx", 40997}, {"modbus-tcp", modbus.port()},
        {"ws-generic", websocketPort},
    };
    constexpr int kNodes = 8;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.type);
        const test::HeldPerNode held = test::heldPerNode(manager, kind.type, kind.port, kNodes);
        // Printed before the checks, so the measured figures show on a passing run too.
        std::cout << kind.type << ": " << held.descriptors << " descriptors, " << held.threads
                  << " threads per connected node\n";
        EXPECT_LE(held.descriptors, NodeLimits::kDescriptorsPerNode);
        EXPECT_LE(held.threads, NodeLimits::kThreadsPerNode);
    }
}

} // namespace
} // namespace tvq
