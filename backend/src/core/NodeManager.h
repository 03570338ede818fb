#pragma once
#include "core/INode.h"
#include "core/NodeLimits.h"
#include "core/NodeTypes.h"

#include <Poco/JSON/Array.h>
#include <Poco/Logger.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tvq {

class NodeTaskQueue;

// The one registry of live nodes, and their supervisor.
//
// Nodes are created from a type string by the kinds handed in at construction (the
// registry itself knows no node kind), kept under their id, connected and
// disconnected on a few detached worker threads (at most Tuning::maxConcurrent at once,
// in the order asked), replaced and removed. Listeners hear
// every add, replace and remove after the registry already reflects it, on the
// caller's thread, with no registry lock held.
//
// The supervisor thread hears of every node state change through the state callback
// installed on each node, reports each real change once to the state listener, and
// retries failed nodes after the retry period on their own threads.
//
// Every operation may be called from any thread. Node operations called under the
// node lock (type, host, port, transport, toStatusJson) must not call back into the
// registry.
class NodeManager {
public:
    using NodePtr = std::shared_ptr<INode>;
    using Listener = std::function<void(NodeEvent event, const std::string& id)>;
    using StateListener = std::function<void(const std::string& id, NodeState state)>;
    // Runs the task on a new detached thread; throws std::system_error when no thread can start.
    // Connects, disconnects and retries go through a bounded queue (Tuning::maxConcurrent),
    // whose worker threads are started this way.
    using ThreadStarter = std::function<void(std::function<void()> task)>;

    // The node kinds this registry can build.
    struct Kinds {
        // Builds a node of `type` (exact, case-sensitive match) or returns an empty handle.
        // It neither connects the node nor gives it options or a state callback.
        using Create = std::function<NodePtr(const std::string& type, std::string id, const std::string& name,
                                             const std::string& host, uint16_t port, const std::string& password,
                                             Poco::Logger* logger)>;
        // Checks a node's options text for its type; outputs are emptied first by the caller.
        using CheckOptions = std::function<bool(const std::string& type, const std::string& optionsText,
                                                std::string& normalized, std::string& error)>;

        Create create;
        // Empty: every type is checked as one that takes no options (validateOptionlessNodeOptions).
        CheckOptions checkOptions;
        // The kinds offered to users, in the order they are listed.
        std::vector<NodeTypeInfo> catalog;
    };

    // Time scale and thread start of the supervisor; the defaults are those of the service.
    // Tests shorten the units so retries and the bounded stop run in milliseconds.
    struct Tuning {
        std::chrono::nanoseconds retryUnit{std::chrono::seconds(1)}; // one second of the retry period
        std::chrono::nanoseconds stopWait{std::chrono::seconds(8)};  // bound of the wait for running retries
        ThreadStarter startThread;                                   // empty: std::thread + detach
        // Connects, disconnects and retries running at the same time; the rest wait in order.
        std::size_t maxConcurrent = 32;
    };

    // Starts the supervisor thread; throws std::system_error when it cannot start.
    NodeManager(Poco::Logger& logger, Kinds kinds);
    NodeManager(Poco::Logger& logger, Kinds kinds, Tuning tuning);
    // Stops the supervisor (bounded wait for running retries); does not disconnect the nodes.
    ~NodeManager();
    NodeManager(const NodeManager&) = delete;
    NodeManager& operator=(const NodeManager&) = delete;

    // --- Factory --------------------------------------------------------------------------
    // A new node of `type` with the registry's logger, given `options` when they are not
    // empty; empty handle for an unknown type. A kind constructor's exception reaches the caller.
    NodePtr createNode(const std::string& type, std::string id, const std::string& name, const std::string& host,
                       uint16_t port, const std::string& password, const std::string& options) const;
    // True when the factory builds `type`; builds and releases a probe node. Never throws.
    bool isKnownType(const std::string& type) const;
    // The catalogue as JSON objects {"type","displayName","description","defaultPort","transport","direction"}.
    Poco::JSON::Array::Ptr listAvailableTypesJson() const;
    // Checks a node's options before an add or update: empties both outputs, then asks the
    // kinds' check. On success `normalized` holds the options to store (may stay empty).
    bool validateNodeOptions(const std::string& type, const std::string& optionsText, std::string& normalized,
                             std::string& error) const;

    // --- Bound of the number of nodes -----------------------------------------------------
    // Why `adding` nodes may not join those registered now once the `leaving` ids among them are
    // removed, by the descriptors and threads left ("too many nodes: ..."); empty when they
    // may. Asked before an add or an import changes anything; nodes already registered, their
    // replacements and retries never ask.
    std::string refusalToAdd(std::size_t adding, const std::vector<std::string>& leaving = {}) const;
    // Room for nodes about to be added, held from the bound's check until they are in (or
    // given up): every check made meanwhile counts them as registered and connected, so adds
    // and imports made at the same time cannot pass the bound together. Ends with its scope;
    // the manager must outlive it.
    class RoomHold {
    public:
        RoomHold() = default;
        RoomHold(RoomHold&& other) noexcept;
        RoomHold& operator=(RoomHold&& other) noexcept;
        RoomHold(const RoomHold&) = delete;
        RoomHold& operator=(const RoomHold&) = delete;
        ~RoomHold() { release(); }
        void release();

    private:
        friend class NodeManager;
        NodeManager* manager_ = nullptr;
        std::size_t nodes_ = 0;
    };
    // refusalToAdd, checked and held in one step: when the nodes fit, `hold` keeps their room.
    std::string holdRoomToAdd(std::size_t adding, RoomHold& hold, const std::vector<std::string>& leaving = {});
    // The bound and where the process's usage is read; NodeLimits and Usage::current until then.
    using UsageReader = std::function<NodeLimits::Usage()>;
    void setLimits(const NodeLimits& limits, UsageReader usage = NodeLimits::Usage::current);

    // --- Adding, replacing, removing ------------------------------------------------------
    // Creates, registers and starts connecting the node; no event. A node already under `id`
    // is replaced: it loses its state callback and is disconnected on its own thread.
    bool addNode(const std::string& id, const std::string& type, const std::string& name, const std::string& host,
                 uint16_t port, const std::string& password, const std::string& options);
    // Adds under a new random UUID; returns it, or empty text on failure. Emits Added.
    std::string addNewNode(const std::string& type, const std::string& name, const std::string& host, uint16_t port,
                           const std::string& password, const std::string& options);
    // addNode under a given id; emits Added, or Replaced when the id was already registered.
    bool addNodeWithId(const std::string& id, const std::string& type, const std::string& name,
                       const std::string& host, uint16_t port, const std::string& password,
                       const std::string& options);
    // Replaces the node under `id` by a new node of the same type; emits Replaced.
    bool updateNode(const std::string& id, const std::string& name, const std::string& host, uint16_t port,
                    const std::string& password, const std::string& options);
    // Takes the node out and disconnects it on its own thread; emits Removed.
    bool removeNode(const std::string& id);

    // --- Lookups --------------------------------------------------------------------------
    NodePtr getNode(const std::string& id) const;
    // First node whose host, port and transport text ("tcp", "udp", "osc", "unknown") match exactly.
    NodePtr findByEndpoint(const std::string& transport, const std::string& host, uint16_t port) const;
    std::size_t countByEndpoint(const std::string& transport, const std::string& host, uint16_t port) const;
    std::vector<std::string> nodeIds() const;
    // Each node's toStatusJson, in map order.
    Poco::JSON::Array::Ptr listInstancesJson() const;

    // --- Node event listeners -------------------------------------------------------------
    // Tokens run 1, 2, 3, ... and are never reused; an empty callback yields 0.
    uint64_t addListener(Listener callback);
    void removeListener(uint64_t token);

    // --- Supervisor -----------------------------------------------------------------------
    // 0 or negative: retries off; above 3600 counts as 3600.
    void setRetrySeconds(int32_t seconds);
    int32_t retrySeconds() const;
    // Receives each real node state change on the supervisor thread, from its next pass on.
    void setStateListener(StateListener listener);
    // Ends the supervisor thread and waits (bounded) for running retries. Safe to repeat.
    void stopSupervisor();
    // Shut-down: stopSupervisor, then empty the registry and disconnect every node on this thread.
    void disconnectAll();

    // Supervisor state shared with the nodes' state callbacks (which hold it weakly).
    struct Hub;

private:
    struct Completion;
    struct DirtyRecord;
    struct CompletionRecord;

    void attachObserver(const NodePtr& node, const std::string& id);
    // Registers a new node; returns the node it displaced (empty when none).
    NodePtr storeNode(const std::string& id, const NodePtr& node);
    bool addNodeImpl(const std::string& id, const std::string& type, const std::string& name,
                     const std::string& host, uint16_t port, const std::string& password,
                     const std::string& options, NodePtr* displaced);
    void emit(NodeEvent event, const std::string& id);
    void connectAsync(const NodePtr& node);
    void disconnectAsync(const NodePtr& node);
    void startThread(std::function<void()> task);
    // Disconnects every node on the task threads and waits for them (bounded).
    void disconnectNodes(const std::vector<NodePtr>& nodes);

    void runSupervisor();
    void superviseNodes();
    void startRetry(const std::string& id);

    Poco::Logger& logger_;
    const Kinds kinds_;
    const Tuning tuning_;

    mutable std::mutex nodeMutex_;
    std::unordered_map<std::string, NodePtr> nodes_;
    NodeLimits limits_;
    UsageReader usage_ = NodeLimits::Usage::current;
    // Checks of the bound one at a time, with the room they hold.
    mutable std::mutex roomMutex_;
    std::size_t heldNodes_ = 0;
    std::string refusalHeld(std::size_t adding, const std::vector<std::string>& leaving) const; // roomMutex_ held

    struct ListenerEntry {
        uint64_t token;
        Listener callback;
    };
    mutable std::mutex listenerMutex_;
    std::list<ListenerEntry> listeners_;
    uint64_t nextToken_ = 1;

    std::shared_ptr<Hub> hub_;
    // Connect, disconnect and retry threads still running; the destructor waits for them
    // (bounded), so none outlives the registry and the loggers it writes to.
    struct Background;
    std::shared_ptr<Background> background_;
    std::unique_ptr<NodeTaskQueue> tasks_;
    std::mutex stopMutex_;
    std::thread supervisor_;
};

// The options rule of kinds that take none: after removing white space the text must be
// empty, "{}" or "null"; otherwise `error` reads "node type '<type>' takes no options".
bool validateOptionlessNodeOptions(const std::string& type, const std::string& optionsText, std::string& normalized,
                                   std::string& error);

} // namespace tvq
