#pragma once
#include <atomic>
#include <cstddef>

namespace tvq {

// The bytes queued to all browsers together. Each subscriber's queue is bounded on its own as
// well, but many browsers that stop reading would each fill theirs: this is the one bound
// over all of them, whoever the clients are (loopback and trusted proxies included).
//
// A text queued to many subscribers (a broadcast, a shared snapshot) is one buffer in memory,
// so it is charged once while any queue holds it; each queued item also costs a fixed
// overhead. While the budget is spent, a subscriber may take more only as long as it holds
// no more than an equal share of the budget: the browsers that fell behind are the ones closed.
class WsSendBudget {
public:
    // 96 MiB: about the service's own working size with a large configuration, and one and a
    // half times the bound of one subscriber's queue, so a single slow browser meets its own
    // bound first. With what a crowd of browsers holds besides (their threads and buffers, and
    // the allocator's slack around what is queued) the service stays under 300 MB however
    // 2,500 browsers read.
    static constexpr std::size_t kDefaultBytes = 96u * 1024 * 1024;
    // What one queued item holds besides its text: its queue slot, the shared pointer, the
    // text's header and, for a keyed message, its entry in the queue's index of keys.
    static constexpr std::size_t kItemOverhead = 128;

    explicit WsSendBudget(std::size_t limit = kDefaultBytes) : limit_(limit) {}
    WsSendBudget(const WsSendBudget&) = delete;
    WsSendBudget& operator=(const WsSendBudget&) = delete;

    void charge(std::size_t bytes) { used_.fetch_add(bytes, std::memory_order_relaxed); }
    void refund(std::size_t bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }
    void subscriberJoined() { subscribers_.fetch_add(1, std::memory_order_relaxed); }
    void subscriberLeft() { subscribers_.fetch_sub(1, std::memory_order_relaxed); }

    std::size_t used() const { return used_.load(std::memory_order_relaxed); }
    std::size_t limit() const { return limit_; }
    // An equal part of the budget for each subscriber.
    std::size_t share() const;
    // Whether a subscriber that would then hold `ownBytes`, `addedBytes` of them new, may
    // take them.
    bool admits(std::size_t ownBytes, std::size_t addedBytes) const
    {
        return used() + addedBytes <= limit_ || ownBytes <= share();
    }

private:
    const std::size_t limit_;
    std::atomic<std::size_t> used_{0};
    std::atomic<std::size_t> subscribers_{0};
};

} // namespace tvq
