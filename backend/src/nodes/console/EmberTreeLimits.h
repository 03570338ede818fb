#pragma once
#include "nodes/console/EmberTreeJson.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace tvq::nodes {

// Bounds of one tree request, so that a provider with a huge or endless tree, or one that
// answers slowly, costs bounded memory and holds the caller for a bounded time. A console's
// tree within the walked depth holds a few thousand to some tens of thousands of entries;
// each entry costs about 1.5 KB as JSON, so 50,000 keep a tree request near 75 MB.
constexpr std::size_t kMaxTreeEntries = 50000;
// Bytes received on one tree request's connection (a 50,000-entry tree is about 4 MB).
constexpr std::size_t kMaxTreeBytes = 16u * 1024u * 1024u;
// The whole request: connect, every GetDirectory exchange, the conversion.
constexpr std::chrono::seconds kTreeFetchDeadline{30};
// TLVs of one reply message (one node's reply of 20,000 parameters takes about 200,000).
constexpr std::size_t kMaxTreeMessageValues = 200000;

struct EmberTreeLimits {
    std::size_t maxEntries = kMaxTreeEntries;
    std::size_t maxBytes = kMaxTreeBytes;
    std::chrono::milliseconds deadline = kTreeFetchDeadline;
};

// What one tree request has used of its limits. The first limit reached ends the request;
// what was read until then is kept, and cutReason() names the limit.
class TreeFetchBudget {
public:
    using Clock = std::chrono::steady_clock;

    explicit TreeFetchBudget(const EmberTreeLimits& limits);

    EntryBudget entries;
    // Counts received bytes; false once they go beyond the limit.
    bool addBytes(std::size_t n);
    std::size_t bytesLeft() const;
    Clock::time_point deadline() const { return deadline_; }
    // True (and the request cut) once the deadline has passed.
    bool expired();
    bool isCut() const { return entries.spent || bytesSpent_ || timeSpent_; }
    // "more than 100000 entries", "more than 16777216 bytes", "more than 30 s"; "" when not cut.
    std::string cutReason() const;

private:
    EmberTreeLimits limits_;
    Clock::time_point deadline_;
    std::size_t bytes_ = 0;
    bool bytesSpent_ = false;
    bool timeSpent_ = false;
};

} // namespace tvq::nodes
