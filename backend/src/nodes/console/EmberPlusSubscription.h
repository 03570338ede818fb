#pragma once
#include "nodes/common/SocketWaker.h"
#include "nodes/console/ember/GlowRequests.h"

#include <Poco/Logger.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvq::nodes {

// The one persistent S101 connection of an Ember+ node: subscribes the watched paths (again
// after every reconnect), sends queued commands and sets, keeps the link alive with KeepAlive
// frames, and calls each subscriber with values that changed. One worker thread owns the
// socket; other threads only queue requests and wake it.
class EmberPlusSubscription : public std::enable_shared_from_this<EmberPlusSubscription> {
public:
    using Callback = std::function<void(const std::string& path, const std::string& value)>;
    // Called on the worker when the link goes down (up=false, with the reason) or comes up.
    using LinkCallback = std::function<void(bool up, const std::string& reason)>;

    static constexpr std::size_t kQueueBound = 256;

    struct Entry {
        ember::OidPath oidPath;
        std::string reportedPath;
        Callback callback;
        std::string lastValue;
        bool hasLastValue = false;
    };

    struct Request {
        enum Kind { Subscribe = 0, Unsubscribe = 1, GetDirectory = 2, Raw = 3 };
        int kind = Raw;
        ember::OidPath path;
        std::vector<uint8_t> raw;
    };

    // `nodeId`: the node its thread logs for.
    EmberPlusSubscription(std::string nodeId, std::string host, uint16_t port, Poco::Logger* logger,
                          LinkCallback link = {});
    ~EmberPlusSubscription();

    EmberPlusSubscription(const EmberPlusSubscription&) = delete;
    EmberPlusSubscription& operator=(const EmberPlusSubscription&) = delete;

    void start();
    void stop();

    bool subscribe(const ember::OidPath& oidPath, std::string reportedPath, Callback callback);
    bool unsubscribe(const ember::OidPath& oidPath);
    // Queues a typed set; false (with a warning) for a value that does not fit the type.
    bool sendSet(const ember::OidPath& oidPath, const std::string& typeText, const std::string& valueText);

    std::size_t queuedRequests() const;

    // Puts requests a failed send could not deliver back at the head of the queue, in their
    // order; beyond the bound the oldest are dropped.
    static void requeueUnsent(std::deque<Request>& queue, std::vector<Request> unsent);

private:
    void runLoop();
    // One connection, from connect to its end.
    void runConnection();
    void handleElement(const ember::GlowElement& root);
    void deliver(const std::string& path, const std::string& value);
    void appendBounded(std::vector<Request> requests);
    void pauseBeforeReconnect();
    void reportLink(bool up, const std::string& reason);

    const std::string nodeId_;
    const std::string host_;
    const uint16_t port_;
    Poco::Logger* logger_;
    LinkCallback link_;
    std::thread worker_;
    std::atomic<bool> running_{false};
    std::mutex tableMutex_;
    std::map<std::string, Entry> table_;
    mutable std::mutex queueMutex_;
    std::deque<Request> queue_;
    SocketWaker waker_;
};

} // namespace tvq::nodes
