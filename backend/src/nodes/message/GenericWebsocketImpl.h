#pragma once
#include "core/CappedMap.h"
#include "core/StubNode.h"
#include "nodes/common/NodeWorker.h"
#include "nodes/common/SocketWaker.h"
#include "nodes/common/SubscriberMap.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tvq {
class WsFrameSocket;
struct WsMessageBuffer;
} // namespace tvq

namespace tvq::nodes {

// WebSocket client for any server that speaks text frames. Keeps the recent messages and,
// for JSON object messages, their top-level members as fields; "/lastMessage", "/count"
// and ".../fields/<name>" subscribers hear of changes. Frames go out through the action
// "/send". One worker thread owns the connection and reconnects by itself; other threads
// only queue work and wake it.
class GenericWebsocketImpl : public StubNode {
public:
    GenericWebsocketImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                         Poco::Logger* logger);
    ~GenericWebsocketImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    // Must not run on the worker thread (it joins it).
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;
    bool subscribe(const std::string& path, ValueCallback callback) override;
    bool unsubscribe(const std::string& path) override;

    static constexpr std::size_t kMaxHistory = 64;
    static constexpr std::size_t kMaxFields = 256;
    // All field names and values together; a peer's messages may each be large.
    static constexpr std::size_t kMaxFieldBytes = 32 * 1024 * 1024;
    static constexpr std::size_t kMaxQueued = 256;

private:
    void run();
    void serveConnection(WsFrameSocket& socket, WsMessageBuffer& buffer);
    void handleMessage(const std::string& text);
    void pauseBeforeRetry();

    NodeWorker worker_{id_}; // its thread logs for this node

    std::mutex dataMutex_;
    std::string lastMessage_;
    std::deque<std::string> history_;
    uint64_t count_ = 0;
    CappedMap<std::string, std::string> fields_;

    SubscriberMap subscriptions_;

    std::mutex sendMutex_;
    std::deque<std::string> sendQueue_;

    SocketWaker waker_;
};

} // namespace tvq::nodes
