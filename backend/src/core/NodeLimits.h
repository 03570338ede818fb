#pragma once
#include "core/ProcessBudget.h"

#include <cstddef>
#include <string>

namespace tvq {

// How many nodes may exist, by the descriptors and threads they take once connected. A node
// whose socket or thread cannot be had fails over and over, and a process out of descriptors
// no longer accepts a browser, so new nodes are refused while the nodes that exist (and their
// retries) keep what they were counted with. Every node counts as one of the heaviest common
// kind; both bounds hold for the open count now and for every node connected at once.
struct NodeLimits {
    // Descriptors of one connected node of the heaviest common kind: an MQTT node holds three
    // (its socket and the two ends of its client's wake-up pair); a UDP or WebSocket node two.
    static constexpr std::size_t kDescriptorsPerNode = 3;
    // Threads of one connected node: the receive or client thread of a UDP, WebSocket or MQTT node.
    static constexpr std::size_t kThreadsPerNode = 1;
    // Descriptors kept for the HTTP front (its connections and WebSockets), the database and the log.
    static constexpr std::size_t kDescriptorReserve = 512;
    // Threads kept for the service's own: HTTP workers, connect queue, rules, scheduler, hub.
    static constexpr std::size_t kThreadReserve = 256;

    std::size_t descriptorsPerNode = kDescriptorsPerNode;
    std::size_t threadsPerNode = kThreadsPerNode;
    std::size_t descriptorReserve = kDescriptorReserve;
    std::size_t threadReserve = kThreadReserve;

    // What the process holds now and may hold.
    struct Usage {
        std::size_t openDescriptors = 0;
        std::size_t descriptorLimit = 0;
        std::size_t threads = 0;
        std::size_t threadLimit = 0;

        static Usage current();
    };

    // Why `adding` nodes may not join `existing` ones, of which `leaving` are taken out first:
    // "too many nodes: ..." with the bound and the numbers; empty when they may. Of the
    // leaving nodes, `leavingHolding` (connected or connecting) give back a node's share of
    // what is in use now; the others (failed, disconnected) hold none of it to give back.
    std::string refusal(std::size_t existing, std::size_t adding, const Usage& usage, std::size_t leaving = 0,
                        std::size_t leavingHolding = 0) const;
};

} // namespace tvq
