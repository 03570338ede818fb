#pragma once
#include "core/CappedMap.h"
#include "core/INode.h"

#include <Poco/Logger.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tvq::nodes {

// Subscriptions of an Ember+ node that came while another caller's path lookup or tree read
// held the device: accepted at once and kept here, then tried again on a thread of the node's
// own each time a lookup or tree read ends, until each is bound or fails for good. So no
// subscriber waits behind another's lookup, and none is dropped because it came at a bad time.
// The thread lives only while subscriptions wait.
class EmberPendingSubscriptions {
public:
    // Subscriptions waiting at most, and the bytes of their paths together: far more than a
    // console's sources rebuilt while one lookup runs, small enough to cost little memory.
    static constexpr std::size_t kMaxPending = 10000;
    static constexpr std::size_t kMaxPendingBytes = 4u * 1024u * 1024u;

    enum class Outcome {
        Done,      // bound or failed for good: the entry goes
        StillBusy, // another lookup or tree read holds the device: tried again when it ends
    };
    // Tries one waiting subscription (the path as subscribed, and the ticket that take() and
    // remove() expect); called on the list's own thread, never under its lock.
    using Resolver = std::function<Outcome(const std::string& path, uint64_t ticket)>;

    EmberPendingSubscriptions(std::string nodeId, Poco::Logger* logger, Resolver resolve,
                              CapLimits limits = {kMaxPending, kMaxPendingBytes});
    ~EmberPendingSubscriptions();

    EmberPendingSubscriptions(const EmberPendingSubscriptions&) = delete;
    EmberPendingSubscriptions& operator=(const EmberPendingSubscriptions&) = delete;

    // Keeps the subscription of `path` until it is resolved, in place of one waiting for the
    // same path. False with `why` when the list is full, the list is stopping or no thread can start.
    bool add(const std::string& path, INode::ValueCallback callback, std::string& why);
    // The callback of `path` taken out, when its entry is still the one of `ticket` (nothing
    // when it was removed or replaced meanwhile).
    std::optional<INode::ValueCallback> take(const std::string& path, uint64_t ticket);
    // Removes the subscription of `path` (only the one of `ticket`, when given).
    bool remove(const std::string& path, std::optional<uint64_t> ticket = std::nullopt);

    // A lookup or tree read ended: the waiting subscriptions are tried again.
    void lookupEnded();
    // Drops every waiting subscription and ends the thread. While the thread is still in a
    // resolve, `endExchanges` is called now and then to end the device exchange it waits on
    // (an exchange it started just after an earlier call would otherwise run to its deadline).
    void stop(const std::function<void()>& endExchanges);

    std::size_t size() const;

private:
    struct Waiting {
        INode::ValueCallback callback;
        uint64_t ticket = 0;
    };
    void run();

    const std::string nodeId_;
    const Resolver resolve_;
    mutable std::mutex mutex_;
    std::condition_variable changed_; // a lookup ended, an entry came, a stop, the thread ended
    CappedMap<std::string, Waiting> waiting_;
    uint64_t nextTicket_ = 0;
    uint64_t generation_ = 0; // raised by every lookup end and every new entry
    bool stopping_ = false;
    bool threadRunning_ = false;
    std::thread thread_;
};

} // namespace tvq::nodes
