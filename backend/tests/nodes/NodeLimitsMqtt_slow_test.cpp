// What one connected MQTT node holds (a real broker): within the estimate that bounds the
// number of nodes.
#include "core/NodeLimits.h"
#include "core/NodeManager.h"
#include "nodes/NodeFactory.h"
#include "peers/MosquittoBroker.h"
#include "support/HeldPerNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tvq {
namespace {

TEST(NodeLimitsEstimate, ConnectedMqttNodesStayWithinIt) {
    test::LogCapture log;
    NodeManager manager{log.logger(), nodes::nodeKinds()};
    test::MosquittoBroker broker;
    const test::HeldPerNode held = test::heldPerNode(manager, "mqtt", broker.port(), 8);
    std::cout << "mqtt: " << held.descriptors << " descriptors, " << held.threads << " threads per connected node\n";
    EXPECT_LE(held.descriptors, NodeLimits::kDescriptorsPerNode);
    EXPECT_LE(held.threads, NodeLimits::kThreadsPerNode);
}

} // namespace
} // namespace tvq
