#pragma once
#include "core/INode.h"
#include "support/Eventually.h"

namespace tvq::test {

// Waits (bounded) until the node is in `wanted`.
inline bool waitState(INode& node, NodeState wanted, int seconds = static_cast<int>(kHangDeadline.count())) {
    return eventually([&] { return node.state() == wanted; }, seconds);
}

} // namespace tvq::test
