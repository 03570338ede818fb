#pragma once
#include "core/NodeManager.h"

#include <cstddef>
#include <cstdint>

namespace tvq::test {

// A bound of the number of nodes small enough to reach: 4 descriptors per node above a
// reserve of 100, under `descriptorLimit`. `open` descriptors are in use, and when `nodesHold`
// 4 more for each registered node. Threads never bind.
inline void limitNodesByDescriptors(NodeManager& nodes, std::size_t descriptorLimit, std::size_t open,
                                    bool nodesHold) {
    NodeLimits limits;
    limits.descriptorsPerNode = 4;
    limits.descriptorReserve = 100;
    nodes.setLimits(limits, [&nodes, descriptorLimit, open, nodesHold] {
        NodeLimits::Usage usage;
        usage.openDescriptors = open + (nodesHold ? 4 * nodes.nodeIds().size() : 0);
        usage.descriptorLimit = descriptorLimit;
        usage.threads = 10;
        usage.threadLimit = SIZE_MAX;
        return usage;
    });
}

} // namespace tvq::test
