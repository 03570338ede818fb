#pragma once
#include "core/CappedMap.h"
#include "core/StubNode.h"
#include "nodes/common/FrameSendQueue.h"
#include "nodes/common/NodeWorker.h"
#include "nodes/common/SocketWaker.h"
#include "nodes/common/SubscriberMap.h"

#include <Poco/Net/StreamSocket.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace tvq::nodes {

// Wheatstone WheatNet-IP control surface over its TCP line protocol. At every connection
// it asks for the on switch and fader of inputs 1 to 32 and of every subscribed input;
// reports reach "/Wheatstone/inputs/<n>/on|fader". set switches inputs, moves faders or
// sends a raw frame ("/Wheatstone/raw"). One worker thread owns the socket.
class WheatstoneImpl : public StubNode {
public:
    // The surface names the inputs it reports; a WheatNet-IP surface has at most a few
    // hundred, so reports beyond these bounds are dropped (counted, shown in the tree).
    static constexpr std::size_t kMaxInputFields = 4096; // "<n>/on" and "<n>/fader" entries
    static constexpr std::size_t kMaxInputNumberBytes = 10;
    static constexpr std::size_t kMaxValueBytes = 256;
    static constexpr std::size_t kMaxStoredBytes = 1024 * 1024;

    WheatstoneImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger);
    ~WheatstoneImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    // Called on the worker thread (from a subscriber) it does not wait for the worker.
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;
    bool subscribe(const std::string& path, ValueCallback callback) override;
    bool unsubscribe(const std::string& path) override;
    bool set(const std::string& path, const std::string& value) override;

    // Handles one received line (run by the worker; public for tests).
    void handleLine(const std::string& line);

private:
    void runWorker();
    void serveConnection(Poco::Net::StreamSocket& socket);

    NodeWorker worker_{id_}; // its thread logs for this node

    std::mutex valuesMutex_;
    CappedMap<std::string, std::string> values_; // "<n>/on" or "<n>/fader" -> last value
    std::string lastMessage_;
    uint64_t messageCount_ = 0;

    SubscriberMap subscriptions_;
    std::mutex pathsMutex_;
    std::set<std::string> subscribedPaths_; // asked for again at every connection

    SocketWaker waker_;
    FrameSendQueue sendQueue_{waker_};
};

} // namespace tvq::nodes
