#pragma once
#include "core/INode.h"
#include "nodes/common/SocketWaker.h"

#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvq {
class WsFrameSocket;
struct WsMessageBuffer;
} // namespace tvq

namespace tvq::nodes {

// The one long-lived, authenticated Control API connection of a DHD node. Callers on
// any thread queue "set", "subscribe" and "unsubscribe" and return at once; the worker
// thread owns the socket, sends what is queued, pings every 20 s, reconnects 3 s after a
// failure (asking again for every subscribed path) and hands each received value to the
// subscribers of its path. Shared by reference so that a call in progress keeps it alive.
class DhdRpcSubscription {
public:
    enum class RequestKind : int32_t { Subscribe = 0, Unsubscribe = 1, Get = 2, Set = 3, Replay = 4 };
    struct Request {
        RequestKind kind = RequestKind::Get;
        std::string path;
        std::string value;
        std::string key;
    };

    static constexpr std::size_t kMaxQueued = 256;

    // `nodeId`: the node its thread logs for.
    DhdRpcSubscription(std::string nodeId, std::string host, uint16_t port, std::string token, Poco::Logger* logger);
    ~DhdRpcSubscription();

    DhdRpcSubscription(const DhdRpcSubscription&) = delete;
    DhdRpcSubscription& operator=(const DhdRpcSubscription&) = delete;

    void start();
    // Ends the worker (within one wait slice) and discards what is still queued; the
    // subscriptions stay.
    void stop();

    // Queues a write; false only for an empty path.
    bool set(const std::string& devicePath, const std::string& value);
    // Stores the callback under `key` (replacing that key's earlier one). The first
    // subscriber of a path queues "subscribe" and "get"; a further one gets the last
    // value the path had, if any, without a new request.
    bool subscribe(const std::string& devicePath, const std::string& key, INode::ValueCallback callback);
    // Removes the key's callback; the path's last callback gone queues "unsubscribe".
    bool unsubscribe(const std::string& devicePath, const std::string& key);

    // Hands every subscribed path found in `root` its value text (also unchanged ones).
    void dispatchUpdate(const Poco::JSON::Object::Ptr& root);
    // Routes one received message: "update" pushes and replies with "path" and "payload".
    void handleMessage(const Poco::JSON::Object::Ptr& message);

private:
    struct Entry {
        std::vector<std::string> segments;
        std::map<std::string, INode::ValueCallback> callbacks;
        bool hasValue = false;
        std::string lastValue;
    };

    void run();
    // One connection; returns once it ended.
    void serveConnection(WsFrameSocket& socket, WsMessageBuffer& buffer);
    // With queueMutex_ held: drops the oldest requests while the queue is full.
    void trimQueue();
    void replayLastValue(const std::string& path, const std::string& key);

    const std::string nodeId_;
    const std::string host_;
    const uint16_t port_;
    const std::string token_;
    Poco::Logger* logger_;
    std::thread thread_;
    std::atomic<bool> running_{false};

    std::mutex mapMutex_;
    std::map<std::string, Entry> entries_;

    std::mutex queueMutex_;
    std::deque<Request> queue_;

    SocketWaker waker_;
    int64_t counter_ = 100; // worker thread only; never reset
};

} // namespace tvq::nodes
