#pragma once
#include "core/NodeManager.h"
#include "core/StubNode.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tvq::test {

// A node kind for tests. Its connect follows a script (the next queued outcome, else the
// default outcome: connected), and can be held until the test releases it; set, subscribe,
// unsubscribe and setOptions are recorded. Values reach subscribers through publish().
class FakeNode : public StubNode {
public:
    struct Descriptor {
        std::string type = "fake";
        std::string displayName = "Fake";
        NodeTransport transport = Tcp;
        NodeDirection direction = InOut;
    };
    struct Write {
        std::string path;
        std::string value;
    };

    FakeNode(std::string id, std::string name, std::string host, uint16_t port, std::string password,
             Poco::Logger* logger);
    FakeNode(std::string id, std::string name, std::string host, uint16_t port, std::string password,
             Poco::Logger* logger, Descriptor descriptor);
    ~FakeNode() override;

    // INode
    std::string type() const override { return descriptor_.type; }
    std::string displayName() const override { return descriptor_.displayName; }
    NodeTransport transport() const override { return descriptor_.transport; }
    NodeDirection direction() const override { return descriptor_.direction; }
    void setOptions(const std::string& optionsJson) override;
    std::string options() const override;
    // Goes connecting, waits while connects are held, then takes the scripted outcome.
    bool connect() override;
    void disconnect() override;
    bool subscribe(const std::string& path, ValueCallback callback) override;
    bool unsubscribe(const std::string& path) override;
    bool set(const std::string& path, const std::string& value) override;

    // Script
    void setDefaultOutcome(NodeState outcome);
    void queueOutcome(NodeState outcome);
    void holdConnects();
    void releaseConnects();
    // Subscribes (recorded at once) wait until released.
    void holdSubscribes();
    void releaseSubscribes();
    void setSetResult(bool result);
    // A set that answers false first logs `warning` (when not empty), as node kinds tell why.
    void setSetRefusal(std::string warning);
    // A refused subscribe notes `refusal` as its reason (SubscribeRefusal) when one is given;
    // `unanswered` notes it as a device that did not answer (the subscribe is owed).
    void setSubscribeResult(bool result, std::string refusal = {}, bool unanswered = false);
    // Subscribes made inside the paced retry of an owed one (SubscribeRefusal::retrying).
    int retriedSubscribes() const;
    // disconnect() counts and changes state as usual, then throws std::runtime_error.
    void setDisconnectThrows(bool fail);

    // Drive the node from the test
    // Calls the subscriber of `path` (if any) on the calling thread; false when none.
    bool publish(const std::string& path, const std::string& value);
    // Publishes a state as the node's own thread would.
    void forceState(NodeState state);

    // Observe
    int connectCount() const;
    // The node each connect was logging for (LogSubject), "" for none; oldest first.
    std::vector<std::string> connectSubjects() const;
    int disconnectCount() const;
    int setOptionsCount() const;
    std::vector<Write> writes() const;
    std::vector<std::string> subscribedPaths() const;
    std::vector<std::string> subscribeCalls() const;
    std::vector<std::string> unsubscribeCalls() const;
    bool waitForConnects(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool waitForDisconnects(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool waitForState(NodeState state, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Waits until `count` subscribes are blocked in holdSubscribes().
    bool waitForHeldSubscribes(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Waits until a connect is blocked in holdConnects().
    bool waitForHeldConnect(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    const Descriptor descriptor_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    NodeState defaultOutcome_ = Connected;
    std::deque<NodeState> outcomes_;
    bool held_ = false;
    int waiting_ = 0;
    bool subscribesHeld_ = false;
    int heldSubscribes_ = 0;
    int connects_ = 0;
    std::vector<std::string> connectSubjects_;
    int disconnects_ = 0;
    int setOptionsCalls_ = 0;
    bool setResult_ = true;
    bool subscribeResult_ = true;
    std::string subscribeRefusal_;
    bool subscribeUnanswered_ = false;
    int retriedSubscribes_ = 0;
    std::string setRefusal_;
    bool disconnectThrows_ = false;
    std::string options_;
    std::vector<Write> writes_;
    std::map<std::string, std::shared_ptr<const ValueCallback>> subscribers_;
    std::vector<std::string> subscribeCalls_;
    std::vector<std::string> unsubscribeCalls_;
};

// Fake node kinds for a NodeManager, without the real kinds: each registered type builds
// FakeNodes, and every node built is kept for the test to reach.
//
//   FakeNodeKinds fakes;                        // knows "fake"
//   fakes.setDefaultOutcome("fake", Failed);
//   NodeManager manager(log.logger(), fakes.kinds());
//   manager.addNode("n1", "fake", ...);
//   fakes.node("n1")->waitForConnects(1);
class FakeNodeKinds {
public:
    // Knows the type "fake" (tcp, inout) from the start.
    FakeNodeKinds();

    // Adds (or redefines) a fake type; it is listed in the catalogue after the base kinds.
    void addKind(const FakeNode::Descriptor& descriptor, uint16_t defaultPort = 0);
    // Connect outcome of nodes built from now on (default Connected).
    void setDefaultOutcome(const std::string& type, NodeState outcome);
    // New nodes of the type start with their connects held.
    void setHoldConnects(const std::string& type, bool hold);
    // Building a node of the type throws std::runtime_error.
    void setCreateThrows(const std::string& type, bool fail);

    // The kinds for a NodeManager: fake types first, every other type from `base` (for
    // example the real nodes::nodeKinds()). Options checks go to `base` when it has one.
    NodeManager::Kinds kinds(NodeManager::Kinds base = NodeManager::Kinds()) const;

    // Every node built, oldest first; the newest built for an id; how many were built.
    std::vector<std::shared_ptr<FakeNode>> created() const;
    std::shared_ptr<FakeNode> node(const std::string& id) const;
    std::size_t createdCount() const;

private:
    struct KindScript {
        FakeNode::Descriptor descriptor;
        uint16_t defaultPort = 0;
        NodeState outcome = Connected;
        bool hold = false;
        bool throws = false;
    };
    struct State {
        mutable std::mutex mutex;
        std::map<std::string, KindScript> kinds;
        std::vector<std::string> order;
        std::vector<std::shared_ptr<FakeNode>> created;
    };
    std::shared_ptr<State> state_;
};

} // namespace tvq::test
