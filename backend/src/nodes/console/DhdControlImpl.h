#pragma once
#include "core/StubNode.h"
#include "nodes/common/ExchangeDeadline.h"
#include "nodes/common/TreeReadGate.h"

#include <Poco/JSON/Object.h>
#include <Poco/Net/HTTPClientSession.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tvq {
class WsFrameSocket;
}

namespace tvq::nodes {

class DhdLevelWorker;
class DhdRpcSubscription;

// DHD mixing console core over its Control API (JSON over the WebSocket "/api/ws").
//
// connect proves that the core answers and accepts the token (the node's password) on a
// short-lived socket and starts the level worker; tree reads the four sections on
// another. Writes and subscriptions never touch the network on the caller's thread: they
// go to one long-lived connection (DhdRpcSubscription), created on first need.
class DhdControlImpl : public StubNode {
public:
    using LevelListener = std::function<void(const std::string& levelJson)>;

    // `treeBudget` (default kDhdTreeBudget) only in tests that need a tree read's deadline sooner.
    DhdControlImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger, std::optional<ExchangeWaits> treeBudget = std::nullopt);
    ~DhdControlImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;
    bool subscribe(const std::string& path, ValueCallback callback) override;
    bool unsubscribe(const std::string& path) override;
    bool set(const std::string& path, const std::string& value) override;

    // Every listener receives one level text per changed channel, on the level thread;
    // listeners added before connect reach the worker that connect starts.
    void addLevelListener(LevelListener listener);
    std::size_t levelListenerCount() const;

    // Opens an authenticated "/api/ws" socket (see openDhdSocket).
    static std::unique_ptr<WsFrameSocket> openSocket(const std::string& host, uint16_t port, const std::string& token,
                                                     std::unique_ptr<Poco::Net::HTTPClientSession>& session,
                                                     const ExchangeDeadline& deadline);

    // Diagnoses a token: one WebSocket to `path`, one auth request, the first frame back.
    // Never throws; the token is never part of the result.
    static Poco::JSON::Object::Ptr probeAuth(const std::string& host, uint16_t port, const std::string& token,
                                             const std::string& path);

    // A section's reply as a tree node: objects and arrays become folders, scalars leaves;
    // names starting with '_' are read-only.
    static Poco::JSON::Object::Ptr jsonToTreeNode(const std::string& name, const Poco::Dynamic::Var& value);

private:
    // Reads the four sections of the console now.
    Poco::JSON::Array::Ptr readTree();
    // With rpcMutex_ held: the live connection, started on first need; null once stopped.
    std::shared_ptr<DhdRpcSubscription> ensureRpc();

    mutable std::mutex levelMutex_;
    std::unique_ptr<DhdLevelWorker> levelWorker_;
    std::vector<LevelListener> levelListeners_;

    std::mutex rpcMutex_;
    std::shared_ptr<DhdRpcSubscription> rpc_;
    bool stopped_ = false;
    std::map<std::string, std::string> pathMap_; // node path -> device path

    const ExchangeWaits treeBudget_;
    TreeReadGate treeGate_;
};

} // namespace tvq::nodes
