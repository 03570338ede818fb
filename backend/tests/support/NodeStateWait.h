#pragma once
#include "core/INode.h"

#include <chrono>
#include <thread>

namespace tvq::test {

// Polls until the node is in `wanted`; false after `limit`.
inline bool waitState(INode& node, NodeState wanted, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (node.state() == wanted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace tvq::test
