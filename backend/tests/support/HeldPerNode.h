/*
 * Finds what one more connected node costs by counting the process's descriptors and threads
 * before and after a batch of connections. One node connects ahead of the first count, and every
 * node stays connected until the second count is taken. The counts cover the whole process, so
 * other activity in between shifts the result.
 */
#pragma once
#include "core/NodeManager.h"
#include "core/OpenDescriptors.h"
#include "core/ProcessThreads.h"
#include "support/NodeStateWait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvq::test {

struct HeldPerNode {
    std::size_t descriptors = 0;
    std::size_t threads = 0;
};

// What each of `count` connected nodes of `type` (to 127.0.0.1:port) holds beyond the first
// one, which may also set up what its kind shares process-wide.
inline HeldPerNode heldPerNode(NodeManager& manager, const std::string& type, uint16_t port, int count) {
    std::vector<NodeManager::NodePtr> nodes;
    auto connectOne = [&] {
        auto node = manager.createNode(type, "id-" + std::to_string(nodes.size()), "n", "127.0.0.1", port, "", "");
        EXPECT_NE(node, nullptr);
        if (!node) return;
        node->connect();
        EXPECT_TRUE(waitState(*node, Connected)) << type;
        nodes.push_back(node);
    };
    connectOne();
    const std::size_t descriptorsBefore = openDescriptorCount();
    const std::size_t threadsBefore = threadCount();
    for (int i = 0; i < count; ++i) connectOne();
    const std::size_t descriptorsAfter = openDescriptorCount();
    const std::size_t threadsAfter = threadCount();
    for (auto& node : nodes) node->disconnect();
    HeldPerNode held;
    // Integer division rounds down: 25 more descriptors over 10 nodes give 2. A total that shrank
    // gives 0 instead of wrapping round. `count` must not be 0.
    held.descriptors = (descriptorsAfter > descriptorsBefore ? descriptorsAfter - descriptorsBefore : 0) / count;
    held.threads = (threadsAfter > threadsBefore ? threadsAfter - threadsBefore : 0) / count;
    return held;
}

} // namespace tvq::test
