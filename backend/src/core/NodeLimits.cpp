/*
 * Judges whether more nodes fit the process's descriptors and threads, giving a refusal text or an
 * empty one. The usage the caller passes in is joined with the limits into two bounds; each is
 * first relieved of what leaving nodes hold, then asked for its room. The first bound with too
 * little room words the refusal, descriptors before threads.
 */
#include "core/NodeLimits.h"

#include "core/OpenDescriptors.h"
#include "core/ProcessThreads.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tvq {

namespace {

struct Bound {
    const char* name;       // "descriptor", "thread"
    const char* reserveFor; // whom the reserve is kept for
    const char* inUseText;  // "open", "running"
    ProcessBudget now;
    std::size_t perNode;
};

// Stops at SIZE_MAX: a wrapped product would be a small number and make a huge node count look
// like little use.
std::size_t saturatingProduct(std::size_t a, std::size_t b) {
    return b != 0 && a > SIZE_MAX / b ? SIZE_MAX : a * b;
}

// Nodes that still fit: by what is taken now, and with every node connected at once (so a
// node that is failed or still connecting keeps its share for its retry).
std::size_t roomUnder(const Bound& bound, std::size_t existing) {
    // Limit and reserve stay; only the use is replaced, so 10 nodes at 3 each count as 30 even if
    // fewer are taken now.
    ProcessBudget allConnected = bound.now;
    allConnected.inUse = saturatingProduct(existing, bound.perNode);
    return std::min(bound.now.roomFor(bound.perNode), allConnected.roomFor(bound.perNode));
}

std::string limitText(std::size_t value) {
    return value == SIZE_MAX ? std::string("none") : std::to_string(value);
}

std::vector<Bound> boundsOf(const NodeLimits& limits, const NodeLimits::Usage& usage) {
    return {
        {"descriptor", "the HTTP front, the database and the log", "open",
         {usage.openDescriptors, usage.descriptorLimit, limits.descriptorReserve}, limits.descriptorsPerNode},
        {"thread", "the service's own threads", "running", {usage.threads, usage.threadLimit, limits.threadReserve},
         limits.threadsPerNode},
    };
}

} // namespace

NodeLimits::Usage NodeLimits::Usage::current() {
    Usage usage;
    usage.openDescriptors = openDescriptorCount();
    usage.descriptorLimit = tvq::descriptorLimit();
    usage.threads = threadCount();
    usage.threadLimit = tvq::threadLimit();
    return usage;
}

std::string NodeLimits::refusal(std::size_t existing, std::size_t adding, const Usage& usage,
                                std::size_t leaving, std::size_t leavingHolding) const {
    // Keeps the subtraction below from wrapping: with 3 existing and 5 leaving, 3 leave and none
    // remain.
    leaving = std::min(leaving, existing);
    leavingHolding = std::min(leavingHolding, leaving);
    existing -= leaving;
    for (Bound bound : boundsOf(*this, usage)) {
        // Only leaving nodes that hold their share lower the present use, and never below zero: 2
        // of them at 5 each bring 8 down to 0.
        bound.now.inUse -= std::min(bound.now.inUse, saturatingProduct(leavingHolding, bound.perNode));
        const std::size_t room = roomUnder(bound, existing);
        if (adding <= room) continue;
        return "too many nodes: " + std::to_string(adding) + " more beside " + std::to_string(existing) +
               " pass the " + bound.name + " bound (limit " + limitText(bound.now.limit) + " less " +
               std::to_string(bound.now.reserve) + " kept for " + bound.reserveFor + "; " +
               std::to_string(bound.now.inUse) + " " + bound.inUseText + " now, " + std::to_string(bound.perNode) +
               " per node): room for " + std::to_string(room) + " more";
    }
    return {};
}

} // namespace tvq
