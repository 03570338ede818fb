#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tvq::nodes {

// What the Ember+ node's path lookups did not find, for a while: a path missing on the device,
// or the device failing a lookup (not answering a directory request, refusing the
// connection). A rule that fires at such a path again fails at once with the reason instead of
// asking the device once per firing. Forgotten after `holdFor`, or at once when the device's
// tree may have changed (a tree read succeeded, the device came back).
class EmberLookupMemory {
public:
    using Clock = std::chrono::steady_clock;

    // Long enough that a rule firing many times a second at a missing path costs the device one
    // lookup a minute; short enough that a parameter added on the console is found soon after.
    static constexpr std::chrono::seconds kHoldFor{60};
    // Paths remembered at most; beyond it the oldest go (a client firing at ever new paths
    // costs bounded memory).
    static constexpr std::size_t kMaxPaths = 1000;

    explicit EmberLookupMemory(std::chrono::milliseconds holdFor = kHoldFor, std::size_t maxPaths = kMaxPaths);

    // The path is not on the device; reason says how that was learnt.
    void rememberMissing(const std::string& path, const std::string& reason, Clock::time_point now = Clock::now());
    // The device did not answer the walk to the path: it may be there all the same.
    void rememberUnanswered(const std::string& path, const std::string& reason, Clock::time_point now = Clock::now());
    // The device failed a lookup: every path not yet known fails with this reason for a while.
    void rememberDeviceFailure(const std::string& reason, Clock::time_point now = Clock::now());
    // Why a lookup of path would fail now, as "<reason> (remembered from a lookup 12 s ago)";
    // nothing when no failure is remembered for it.
    std::optional<std::string> recall(const std::string& path, Clock::time_point now = Clock::now());
    // The same; `unanswered` tells whether the failure was the device not answering (rather than
    // the path missing).
    std::optional<std::string> recall(const std::string& path, bool& unanswered, Clock::time_point now = Clock::now());
    void forget();

    std::size_t pathsRemembered() const;

private:
    struct Miss {
        std::string reason;
        Clock::time_point at;
        bool unanswered = false;
    };
    void rememberPath(const std::string& path, Miss miss);
    std::string told(const Miss& miss, Clock::time_point now) const;

    const std::chrono::milliseconds holdFor_;
    const std::size_t maxPaths_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Miss> paths_;
    std::deque<std::string> order_; // oldest first; may name paths already gone or renewed
    std::optional<Miss> device_;
};

} // namespace tvq::nodes
