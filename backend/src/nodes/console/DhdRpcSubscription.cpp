/*
 * Keeps one console connection alive on a worker thread and fans its values out to callbacks.
 * Callers change the subscription map or the request queue, each under its own mutex, and wake the
 * worker, which swaps the queue out, sends it and passes each message through handleMessage() to
 * dispatchUpdate(). The map outlives a connection, so a new one can ask again for all its paths.
 * Code that needs both mutexes takes them with one scoped_lock, and callbacks run with neither
 * held.
 */
#include "nodes/console/DhdRpcSubscription.h"

#include "nodes/common/NodeThread.h"
#include "nodes/common/RetryPause.h"
#include "nodes/common/SplitPath.h"
#include "nodes/common/WebSocketClose.h"
#include "nodes/common/WsJsonExchange.h"
#include "nodes/common/WsMessageBuffer.h"
#include "nodes/console/DhdProtocol.h"
#include "nodes/console/DhdRequests.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>

#include <chrono>
#include <memory>

namespace tvq::nodes {

namespace {

// Replay has no method name: serveConnection() answers it from the stored value, so the empty text
// is never sent.
const char* methodName(DhdRpcSubscription::RequestKind kind) {
    switch (kind) {
    case DhdRpcSubscription::RequestKind::Subscribe: return "subscribe";
    case DhdRpcSubscription::RequestKind::Unsubscribe: return "unsubscribe";
    case DhdRpcSubscription::RequestKind::Get: return "get";
    case DhdRpcSubscription::RequestKind::Set: return "set";
    case DhdRpcSubscription::RequestKind::Replay: break;
    }
    return "";
}

// A throwing subscriber must not keep the others from their value. During a replay its exception
// would also reach the catch in serveConnection() that ends the connection.
void callQuietly(const INode::ValueCallback& callback, const std::string& path, const std::string& value) {
    try {
        if (callback) callback(path, value);
    } catch (...) {
    }
}

} // namespace

DhdRpcSubscription::DhdRpcSubscription(std::string nodeId, std::string host, uint16_t port, std::string token,
                                       Poco::Logger* logger)
    : nodeId_(std::move(nodeId)), host_(std::move(host)), port_(port), token_(std::move(token)), logger_(logger) {}

DhdRpcSubscription::~DhdRpcSubscription() {
    if (running_.load() || thread_.joinable()) stop();
}

void DhdRpcSubscription::start() {
    if (running_.exchange(true)) return;
    if (thread_.joinable()) thread_.join();
    thread_ = startNodeThread(nodeId_, [this] { run(); });
}

void DhdRpcSubscription::stop() {
    running_.store(false);
    waker_.wake();
    // Callbacks run on the worker and may call stop(); a thread cannot join itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        try {
            thread_.join();
        } catch (...) {
        }
    }
    // Requests to subscribe can go, as run() queues them anew from the map after the next start();
    // waiting writes are lost.
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
}

// Leaves at most 255 waiting, so that one push fits within 256. subscribe() pushes two after a
// single trim and run() pushes without one, so the loop may have to drop several.
void DhdRpcSubscription::trimQueue() {
    while (queue_.size() >= kMaxQueued) queue_.pop_front();
}

bool DhdRpcSubscription::set(const std::string& devicePath, const std::string& value) {
    if (devicePath.empty()) return false;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        trimQueue();
        queue_.push_back(Request{RequestKind::Set, devicePath, value, {}});
    }
    waker_.wake();
    return true;
}

bool DhdRpcSubscription::subscribe(const std::string& devicePath, const std::string& key,
                                   INode::ValueCallback callback) {
    {
        // Both locks at once, so that requests enter the queue in the order the map changed;
        // otherwise a racing unsubscribe() could have its request sent after a newer subscribe.
        std::scoped_lock lock(mapMutex_, queueMutex_);
        Entry& entry = entries_[devicePath];
        if (entry.segments.empty()) entry.segments = splitPath(devicePath);
        const bool first = entry.callbacks.empty();
        entry.callbacks[key] = std::move(callback);
        trimQueue();
        if (first) {
            queue_.push_back(Request{RequestKind::Subscribe, devicePath, {}, {}});
            queue_.push_back(Request{RequestKind::Get, devicePath, {}, {}});
        } else {
            // Queued and not called here, so that the callback runs on the worker. If no value has
            // come yet, the replay does nothing and the reply to the first subscriber's get serves
            // this key too.
            queue_.push_back(Request{RequestKind::Replay, devicePath, {}, key});
        }
    }
    waker_.wake();
    return true;
}

bool DhdRpcSubscription::unsubscribe(const std::string& devicePath, const std::string& key) {
    bool removed = false;
    {
        std::scoped_lock lock(mapMutex_, queueMutex_);
        const auto found = entries_.find(devicePath);
        if (found == entries_.end()) return false;
        removed = found->second.callbacks.erase(key) > 0;
        // An entry always holds at least one callback, so an unknown key ends here with false.
        // Erasing the entry below also forgets its last value.
        if (!found->second.callbacks.empty()) return removed;
        entries_.erase(found);
        trimQueue();
        queue_.push_back(Request{RequestKind::Unsubscribe, devicePath, {}, {}});
    }
    waker_.wake();
    return removed;
}

// Looks everything up again because the key may have been unsubscribed while the request was
// queued. The callback is copied so that it runs unlocked.
void DhdRpcSubscription::replayLastValue(const std::string& path, const std::string& key) {
    INode::ValueCallback callback;
    std::string value;
    {
        std::lock_guard<std::mutex> lock(mapMutex_);
        const auto entry = entries_.find(path);
        if (entry == entries_.end() || !entry->second.hasValue) return;
        const auto found = entry->second.callbacks.find(key);
        if (found == entry->second.callbacks.end()) return;
        callback = found->second;
        value = entry->second.lastValue;
    }
    callQuietly(callback, path, value);
}

// Gathers copies under the lock and calls them afterwards, so a callback may change the
// subscriptions without a deadlock or a broken iteration. One removed in between can still be
// called this once.
void DhdRpcSubscription::dispatchUpdate(const Poco::JSON::Object::Ptr& root) {
    struct Delivery {
        std::string path;
        std::string value;
        INode::ValueCallback callback;
    };
    std::vector<Delivery> deliveries;
    {
        std::lock_guard<std::mutex> lock(mapMutex_);
        for (auto& [path, entry] : entries_) {
            const auto value = valueAtSegments(root, entry.segments);
            if (!value) continue;
            entry.hasValue = true;
            entry.lastValue = *value;
            for (const auto& [key, callback] : entry.callbacks) deliveries.push_back(Delivery{path, *value, callback});
        }
    }
    for (const auto& delivery : deliveries) callQuietly(delivery.callback, delivery.path, delivery.value);
}

// Replies are not matched by msgID: a message with a path and a payload counts as a value.
// wrapAlongPath() nests it like an update's payload, so both kinds go through dispatchUpdate().
void DhdRpcSubscription::handleMessage(const Poco::JSON::Object::Ptr& message) {
    if (message.isNull()) return;
    const std::string method = textMemberOr(message, "method", "");
    if (method == "update") {
        Poco::JSON::Object::Ptr payload;
        try {
            if (message->has("payload") && message->get("payload").type() == typeid(Poco::JSON::Object::Ptr))
                payload = message->get("payload").extract<Poco::JSON::Object::Ptr>();
        } catch (...) {
            payload = nullptr;
        }
        if (!payload.isNull()) dispatchUpdate(payload);
        return;
    }
    if (!message->has("path") || !message->has("payload")) return;
    const std::string path = textMemberOr(message, "path", "");
    if (path.empty()) return;
    const Poco::JSON::Object::Ptr root = wrapAlongPath(message->get("payload"), path);
    if (!root.isNull()) dispatchUpdate(root);
}

void DhdRpcSubscription::run() {
    WsMessageBuffer buffer;
    while (running_.load()) {
        // Declared before the socket and so destroyed after it, as the socket was opened on this
        // session.
        std::unique_ptr<Poco::Net::HTTPClientSession> session;
        std::unique_ptr<WsFrameSocket> socket;
        try {
            socket = connectDhdWebSocket(host_, port_, session, Poco::Timespan(1, 0));

            sendJson(*socket, dhdAuthRequest(counter_++, token_));
            // The buffer outlives a connection; text left from the last one must not mix with the
            // authentication's answer.
            buffer.message.clear();
            if (!isSuccessReply(receiveJson(buffer, *socket, false))) throw Poco::Exception("DHD RPC auth rejected");

            {
                // Pushed without trimming, so no path is left out: 129 paths make 258 requests,
                // more than the limit of 256. Writes that waited during the outage stand ahead of
                // these.
                std::scoped_lock lock(mapMutex_, queueMutex_);
                for (const auto& [path, entry] : entries_) {
                    queue_.push_back(Request{RequestKind::Subscribe, path, {}, {}});
                    queue_.push_back(Request{RequestKind::Get, path, {}, {}});
                }
            }
            logger_->information("DHD RPC subscribe live: " + host_ + ":" + std::to_string(port_));
        } catch (const Poco::Exception& e) {
            logger_->warning("DHD RPC connect failed: " + e.displayText());
            pauseWhileRunning(running_);
            continue;
        } catch (...) {
            pauseWhileRunning(running_);
            continue;
        }

        serveConnection(*socket, buffer);
        sendNormalClosure(*socket);
        if (!running_.load()) return;
        pauseWhileRunning(running_);
    }
}

void DhdRpcSubscription::serveConnection(WsFrameSocket& socket, WsMessageBuffer& buffer) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kPingEvery = std::chrono::seconds(20);
    auto nextPing = Clock::now() + kPingEvery;
    while (running_.load()) {
        try {
            if (Clock::now() >= nextPing) {
                nextPing = Clock::now() + kPingEvery;
                socket.sendFrame("", 0, WsFrameSocket::FrameFin | WsFrameSocket::OpPing);
            }
            std::deque<Request> batch;
            {
                std::lock_guard<std::mutex> lock(queueMutex_);
                // Swapped out so that sending holds no lock: callers do not wait for the network,
                // and a replayed callback may call set(), which locks the queue.
                batch.swap(queue_);
            }
            for (const auto& request : batch) {
                if (request.kind == RequestKind::Replay) {
                    replayLastValue(request.path, request.key);
                    continue;
                }
                Poco::JSON::Object::Ptr message = dhdRequest(counter_++, methodName(request.kind), request.path);
                if (request.kind == RequestKind::Set) message->set("payload", typedSetPayload(request.value));
                sendJson(socket, message);
            }
        } catch (...) {
            return; // a failed ping or send ends the connection
        }
        try {
            if (!waitReadable(waker_, socket, Poco::Timespan(1, 0))) continue;
            const Poco::JSON::Object::Ptr message = receiveJson(buffer, socket, true);
            if (message.isNull()) return;
            handleMessage(message);
        } catch (...) {
            // A timeout or one malformed message leaves the connection fine.
            if (receiveErrorKeepsConnection()) continue;
            return;
        }
    }
}

} // namespace tvq::nodes
