#pragma once
#include "core/CappedMap.h"
#include "core/StubNode.h"
#include "nodes/common/FrameSendQueue.h"
#include "nodes/common/NodeWorker.h"
#include "nodes/common/SocketWaker.h"
#include "nodes/common/SubscriberMap.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace tvq {
class WsFrameSocket;
struct WsMessageBuffer;
} // namespace tvq

namespace tvq::nodes {

// D&R Auron mixing console over its WebSocket API "/auron". After each connection it asks
// for the API version and subscribes every topic; each message naming a topic in "msg"
// becomes the state value of that topic ("param" as text) and reaches the subscribers of
// "/Auron/state/<topic>". set on "/Auron/set/<topic>" writes {"msg", "param"}; the topic
// "raw" sends the value unchanged. One worker thread owns the connection and reconnects.
class DrAuronImpl : public StubNode {
public:
    // The console names its topics; an Auron has a few hundred, so names beyond these bounds
    // are dropped (counted, shown in the tree) while known ones keep being updated.
    static constexpr std::size_t kMaxTopics = 4096;
    static constexpr std::size_t kMaxNameBytes = 256;
    static constexpr std::size_t kMaxValueBytes = 64 * 1024;
    static constexpr std::size_t kMaxStoredBytes = 16 * 1024 * 1024;

    DrAuronImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                Poco::Logger* logger);
    ~DrAuronImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    // Must not run on the worker thread (it joins it).
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;
    bool subscribe(const std::string& path, ValueCallback callback) override;
    bool unsubscribe(const std::string& path) override;
    bool set(const std::string& path, const std::string& value) override;

    // Handles one text message from the console (run by the worker; public for tests).
    void handleMessage(const std::string& text);

private:
    void run();
    bool openConnection(std::unique_ptr<WsFrameSocket>& socket, WsMessageBuffer& buffer);
    void serveConnection(WsFrameSocket& socket, WsMessageBuffer& buffer);

    NodeWorker worker_{id_}; // its thread logs for this node

    std::mutex dataMutex_;
    CappedMap<std::string, std::string> state_;
    std::string apiVersion_;
    uint64_t count_ = 0;

    SubscriberMap subscriptions_;
    SocketWaker waker_;
    FrameSendQueue sendQueue_{waker_};
};

} // namespace tvq::nodes
