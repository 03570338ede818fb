/*
 * Keeps the registered nodes and carries out their creation, replacement and removal, while
 * connects and disconnects go to a bounded task queue so that callers need not wait for a device.
 * An add builds the node, ties its state callback to the hub, swaps it into the map, queues the
 * disconnect of a displaced node and then the new node's connect. The add methods do not check the
 * bound on the number of nodes: a caller asks for room first and keeps its hold until they return.
 * Where both are needed, roomMutex_ is taken before nodeMutex_, and listeners are called with
 * neither held.
 */
#include "core/NodeManager.h"

#include "core/NodeManagerHub.h"
#include "core/DeviceCallGate.h"
#include "core/LogSubject.h"
#include "core/NodeTaskQueue.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <Poco/UUIDGenerator.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

namespace tvq {

namespace {

// Swallows whatever setting the callback throws, so that a replace or removal that has already
// changed the map still goes on to disconnect the node.
void clearStateCallback(const NodeManager::NodePtr& node) {
    if (!node) return;
    try {
        node->setStateCallback({});
    } catch (...) {
    }
}

// All three parts are compared exactly, so "UDP" does not match "udp", and a host name does not
// match the address it resolves to.
bool matchesEndpoint(const INode& node, const std::string& transport, const std::string& host, uint16_t port) {
    return node.host() == host && node.port() == port && transport == nodeTransportText(node.transport());
}

} // namespace

// Count of the threads begun by startThread. It is held by shared pointer, so a detached thread
// that outlasts the destructor's bounded wait still has a valid mutex and counter to sign off on.
struct NodeManager::Background {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t running = 0;
};

NodeManager::NodeManager(Poco::Logger& logger, Kinds kinds) : NodeManager(logger, std::move(kinds), Tuning()) {}

// The initializers follow the declaration order in the class: tasks_ reads tuning_.maxConcurrent,
// so tuning_ must stay declared before it. The queue's workers go through startThread, which is
// how they get into the count the destructor waits for.
NodeManager::NodeManager(Poco::Logger& logger, Kinds kinds, Tuning tuning)
    : logger_(logger), kinds_(std::move(kinds)), tuning_(std::move(tuning)), hub_(std::make_shared<Hub>()),
      background_(std::make_shared<Background>()),
      tasks_(std::make_unique<NodeTaskQueue>(tuning_.maxConcurrent,
                                             [this](std::function<void()> worker) { startThread(std::move(worker)); })) {
    // Started in the body, when every member is built, because the new thread may use any of them
    // at once.
    supervisor_ = std::thread([this] { runSupervisor(); });
}

// The order matters: the supervisor ends first, then the queue closes, and only then are the
// remaining threads waited for, for at most stopWait. The nodes themselves are not disconnected
// here.
NodeManager::~NodeManager() {
    stopSupervisor();
    // Workers waiting for more tasks end now instead of holding up the wait below.
    tasks_->close();
    std::unique_lock<std::mutex> lock(background_->mutex);
    background_->idle.wait_for(lock, tuning_.stopWait, [this] { return background_->running == 0; });
}

// --- Factory ----------------------------------------------------------------------------

NodeManager::NodePtr NodeManager::createNode(const std::string& type, std::string id, const std::string& name,
                                             const std::string& host, uint16_t port, const std::string& password,
                                             const std::string& options) const {
    // Without a create function every type is unknown, and callers get the same empty handle as
    // for a wrong type name.
    if (!kinds_.create) return nullptr;
    NodePtr node = kinds_.create(type, std::move(id), name, host, port, password, &logger_);
    if (node && !options.empty()) node->setOptions(options);
    if (node && node->callGate()) {
        // The background probe holds the node only while it asks: a removed node is not kept.
        std::weak_ptr<INode> probed = node;
        node->callGate()->setProbe([probed] {
            // The locked handle keeps the node alive until the probe returns. Once the node is
            // gone the answer is false.
            const NodePtr alive = probed.lock();
            return alive && alive->probeAnswers();
        });
    }
    return node;
}

bool NodeManager::isKnownType(const std::string& type) const {
    try {
        // The probe node is never registered, given a callback or connected, so trying a type
        // leaves no trace in the registry. A constructor that throws makes the type count as
        // unknown.
        NodePtr probe = createNode(type, "probe", std::string(), std::string(), 0, std::string(), std::string());
        const bool known = probe != nullptr;
        probe.reset();
        return known;
    } catch (...) {
        return false;
    }
}

// An exception ends the loop, not the call: the caller gets the entries added up to then, never a
// null list.
Poco::JSON::Array::Ptr NodeManager::listAvailableTypesJson() const {
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    try {
        for (const NodeTypeInfo& info : kinds_.catalog) {
            Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
            entry->set("type", info.type);
            entry->set("displayName", info.displayName);
            entry->set("description", info.description);
            entry->set("defaultPort", static_cast<int>(info.defaultPort));
            entry->set("transport", std::string(nodeTransportText(info.transport)));
            entry->set("direction", std::string(nodeDirectionText(info.direction)));
            list->add(entry);
        }
    } catch (const Poco::Exception& e) {
        logger_.error("listAvailableTypesJson failed: " + e.displayText());
    } catch (...) {
    }
    return list;
}

bool NodeManager::validateNodeOptions(const std::string& type, const std::string& optionsText,
                                      std::string& normalized, std::string& error) const {
    normalized.clear();
    error.clear();
    if (kinds_.checkOptions) return kinds_.checkOptions(type, optionsText, normalized, error);
    // Without a check of their own, kinds fall back to the rule that a type takes no options.
    return validateOptionlessNodeOptions(type, optionsText, normalized, error);
}

bool validateOptionlessNodeOptions(const std::string& type, const std::string& optionsText, std::string& normalized,
                                   std::string& error) {
    normalized.clear();
    error.clear();
    std::string compact;
    compact.reserve(optionsText.size());
    // White space is dropped wherever it stands, so "{ }" spread over two lines becomes "{}" and
    // passes, while "{\"a\": 1}" is refused. On success `normalized` stays empty, which means
    // there is nothing to store.
    for (char c : optionsText) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') continue;
        compact.push_back(c);
    }
    if (compact.empty() || compact == "{}" || compact == "null") return true;
    error = "node type '" + type + "' takes no options";
    return false;
}

// --- Adding, replacing, removing --------------------------------------------------------

void NodeManager::attachObserver(const NodePtr& node, const std::string& id) {
    if (!node) return;
    std::weak_ptr<Hub> weakHub = hub_;
    // The callback holds the hub weakly, so a node that outlives the registry changes state
    // without effect. The state passed in is ignored; only the id is marked, and it is copied
    // because the callback outlives this call.
    node->setStateCallback([weakHub, id](NodeState) {
        if (auto hub = weakHub.lock()) hub->markDirty(id);
    });
}

NodeManager::NodePtr NodeManager::storeNode(const std::string& id, const NodePtr& node) {
    std::lock_guard<std::mutex> lock(nodeMutex_);
    // For a new id this makes an empty slot, so `displaced` comes out empty and the caller sees
    // that nothing was replaced.
    NodePtr& slot = nodes_[id];
    NodePtr displaced = std::move(slot);
    // The displaced node must stop feeding the supervisor before the new one takes its id.
    clearStateCallback(displaced);
    slot = node;
    return displaced;
}

bool NodeManager::addNodeImpl(const std::string& id, const std::string& type, const std::string& name,
                              const std::string& host, uint16_t port, const std::string& password,
                              const std::string& options, NodePtr* displaced) {
    NodePtr node = createNode(type, id, name, host, port, password, options);
    if (!node) {
        logger_.warning("addNode: unknown type '" + type + "'");
        return false;
    }
    // Attached before the node is stored and connected, so the state changes of its very first
    // connect are already heard.
    attachObserver(node, id);
    // From here on lookups return the new node, although its connect has not been queued yet.
    NodePtr old = storeNode(id, node);
    // A node displaced from its id would otherwise stay connected with nobody able to stop it.
    if (old) disconnectAsync(old);
    connectAsync(node);
    if (displaced) *displaced = std::move(old);
    return true;
}

// The answer is a snapshot that reserves nothing; another add may take the room right after it.
// Use holdRoomToAdd when the answer must still hold during the add.
std::string NodeManager::refusalToAdd(std::size_t adding, const std::vector<std::string>& leaving) const {
    std::lock_guard<std::mutex> room(roomMutex_);
    return refusalHeld(adding, leaving);
}

std::string NodeManager::refusalHeld(std::size_t adding, const std::vector<std::string>& leaving) const {
    NodeLimits limits;
    UsageReader usage;
    std::size_t existing = 0;
    std::size_t registeredLeaving = 0, holding = 0;
    {
        std::lock_guard<std::mutex> lock(nodeMutex_);
        // Limits and reader are copied under the lock because setLimits may replace them at any
        // time. The reader is then called after the lock is released, so reading the process's
        // usage does not block lookups.
        limits = limits_;
        usage = usage_;
        existing = nodes_.size();
        for (const std::string& id : leaving) {
            auto it = nodes_.find(id);
            // An id that is not registered frees nothing and must not raise the allowance.
            if (it == nodes_.end() || !it->second) continue;
            ++registeredLeaving;
            const NodeState state = it->second->state();
            // The comparison adds 1 or 0. Of three leaving nodes, one connected, one connecting
            // and one failed, registeredLeaving becomes 3 and holding 2.
            holding += state == Connected || state == Connecting;
        }
    }
    // Held nodes may not be registered or connected yet: they count as both. Once they are,
    // they count twice until their hold ends, which refuses early, never lets through.
    NodeLimits::Usage now = usage();
    // With the default limits, 4 held nodes add 12 descriptors and 4 threads to the measured
    // usage, and 4 to the existing nodes in the call below.
    now.openDescriptors += heldNodes_ * limits.descriptorsPerNode;
    now.threads += heldNodes_ * limits.threadsPerNode;
    return limits.refusal(existing + heldNodes_, adding, now, registeredLeaving, holding);
}

std::string NodeManager::holdRoomToAdd(std::size_t adding, RoomHold& hold, const std::vector<std::string>& leaving) {
    // Must come before the lock: release takes roomMutex_ itself, and the mutex is not recursive.
    // Room already kept by this hold is therefore given back even when the new request is refused.
    hold.release();
    std::lock_guard<std::mutex> room(roomMutex_);
    std::string refusal = refusalHeld(adding, leaving);
    if (refusal.empty()) {
        // Done under the same lock as the check, so two callers cannot both be granted the last
        // free room.
        heldNodes_ += adding;
        hold.manager_ = this;
        hold.nodes_ = adding;
    }
    return refusal;
}

// The source is left empty, so the room is given back once, by the new owner only.
NodeManager::RoomHold::RoomHold(RoomHold&& other) noexcept
    : manager_(std::exchange(other.manager_, nullptr)), nodes_(std::exchange(other.nodes_, 0)) {}

NodeManager::RoomHold& NodeManager::RoomHold::operator=(RoomHold&& other) noexcept {
    // Without this test a self-assignment would release the room it is meant to keep.
    if (this != &other) {
        release();
        manager_ = std::exchange(other.manager_, nullptr);
        nodes_ = std::exchange(other.nodes_, 0);
    }
    return *this;
}

void NodeManager::RoomHold::release() {
    // An empty or already released hold does nothing, which lets the destructor follow an explicit
    // release.
    if (!manager_) return;
    std::lock_guard<std::mutex> room(manager_->roomMutex_);
    manager_->heldNodes_ -= nodes_;
    manager_ = nullptr;
    nodes_ = 0;
}

void NodeManager::setLimits(const NodeLimits& limits, UsageReader usage) {
    std::lock_guard<std::mutex> lock(nodeMutex_);
    limits_ = limits;
    // An empty reader is replaced by the default, so usage_ can always be called; calling an empty
    // std::function would throw.
    usage_ = usage ? std::move(usage) : NodeLimits::Usage::current;
}

bool NodeManager::addNode(const std::string& id, const std::string& type, const std::string& name,
                          const std::string& host, uint16_t port, const std::string& password,
                          const std::string& options) {
    return addNodeImpl(id, type, name, host, port, password, options, nullptr);
}

std::string NodeManager::addNewNode(const std::string& type, const std::string& name, const std::string& host,
                                    uint16_t port, const std::string& password, const std::string& options) {
    std::string id;
    try {
        id = Poco::UUIDGenerator::defaultGenerator().createRandom().toString();
    } catch (const Poco::Exception& e) {
        logger_.error("UUID generate failed: " + e.displayText());
        return std::string();
    } catch (...) {
        return std::string();
    }
    // The empty text returned on failure cannot be mistaken for an id, since a UUID is never
    // empty.
    if (!addNodeImpl(id, type, name, host, port, password, options, nullptr)) return std::string();
    emit(NodeEvent::Added, id);
    return id;
}

bool NodeManager::addNodeWithId(const std::string& id, const std::string& type, const std::string& name,
                                const std::string& host, uint16_t port, const std::string& password,
                                const std::string& options) {
    NodePtr displaced;
    if (!addNodeImpl(id, type, name, host, port, password, options, &displaced)) return false;
    // Whether an older node came out of the slot decides the event, so the choice rests on the
    // swap itself and not on an earlier lookup that could be out of date.
    emit(displaced ? NodeEvent::Replaced : NodeEvent::Added, id);
    return true;
}

bool NodeManager::updateNode(const std::string& id, const std::string& name, const std::string& host,
                             uint16_t port, const std::string& password, const std::string& options) {
    NodePtr oldNode;
    std::string type;
    {
        std::lock_guard<std::mutex> lock(nodeMutex_);
        auto it = nodes_.find(id);
        if (it == nodes_.end() || !it->second) return false;
        oldNode = it->second;
        // The type comes from the registered node, so an update cannot change it.
        type = oldNode->type();
    }
    // Built outside the lock, so other threads can use the registry meanwhile. If creation fails
    // or throws, the old node is still registered, connected and observed as before.
    NodePtr newNode = createNode(type, id, name, host, port, password, options);
    if (!newNode) {
        logger_.warning("updateNode: create failed for type '" + type + "'");
        return false;
    }
    attachObserver(newNode, id);
    NodePtr displaced;
    {
        std::lock_guard<std::mutex> lock(nodeMutex_);
        NodePtr& slot = nodes_[id];
        displaced = std::move(slot);
        slot = newNode;
    }
    clearStateCallback(oldNode);
    // Another thread may have put a different node under the id meanwhile; it is leaving too.
    if (displaced && displaced != oldNode) {
        clearStateCallback(displaced);
        disconnectAsync(displaced);
    }
    disconnectAsync(oldNode);
    connectAsync(newNode);
    emit(NodeEvent::Replaced, id);
    return true;
}

bool NodeManager::removeNode(const std::string& id) {
    NodePtr node;
    {
        std::lock_guard<std::mutex> lock(nodeMutex_);
        auto it = nodes_.find(id);
        if (it == nodes_.end()) return false;
        // The handle is moved out before the erase, which keeps the node alive for the disconnect
        // that follows outside the lock.
        node = std::move(it->second);
        nodes_.erase(it);
    }
    clearStateCallback(node);
    if (node) disconnectAsync(node);
    emit(NodeEvent::Removed, id);
    return true;
}

// --- Lookups ----------------------------------------------------------------------------

NodeManager::NodePtr NodeManager::getNode(const std::string& id) const {
    std::lock_guard<std::mutex> lock(nodeMutex_);
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : it->second;
}

// The map is unordered, so when several nodes share an endpoint, which one is returned is
// unspecified; countByEndpoint tells whether there is more than one.
NodeManager::NodePtr NodeManager::findByEndpoint(const std::string& transport, const std::string& host,
                                                 uint16_t port) const {
    std::lock_guard<std::mutex> lock(nodeMutex_);
    for (const auto& [id, node] : nodes_) {
        if (node && matchesEndpoint(*node, transport, host, port)) return node;
    }
    return nullptr;
}

std::size_t NodeManager::countByEndpoint(const std::string& transport, const std::string& host,
                                         uint16_t port) const {
    std::lock_guard<std::mutex> lock(nodeMutex_);
    std::size_t count = 0;
    for (const auto& [id, node] : nodes_) {
        if (node && matchesEndpoint(*node, transport, host, port)) ++count;
    }
    return count;
}

std::vector<std::string> NodeManager::nodeIds() const {
    std::lock_guard<std::mutex> lock(nodeMutex_);
    std::vector<std::string> ids;
    ids.reserve(nodes_.size());
    for (const auto& entry : nodes_) ids.push_back(entry.first);
    return ids;
}

Poco::JSON::Array::Ptr NodeManager::listInstancesJson() const {
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    try {
        // The lock is held while every node writes its status, so a slow toStatusJson delays all
        // lookups and changes. If one throws, the list ends with the nodes before it.
        std::lock_guard<std::mutex> lock(nodeMutex_);
        for (const auto& entry : nodes_) {
            if (entry.second) list->add(entry.second->toStatusJson());
        }
    } catch (const Poco::Exception& e) {
        logger_.error("listInstancesJson failed: " + e.displayText());
    } catch (...) {
    }
    return list;
}

// --- Listeners --------------------------------------------------------------------------

uint64_t NodeManager::addListener(Listener callback) {
    // Token 0 means that nothing was registered, and removeListener ignores it, so a caller may
    // pass the result back unchecked.
    if (!callback) return 0;
    std::lock_guard<std::mutex> lock(listenerMutex_);
    const uint64_t token = nextToken_++;
    listeners_.push_back(ListenerEntry{token, std::move(callback)});
    return token;
}

void NodeManager::removeListener(uint64_t token) {
    if (token == 0) return;
    std::lock_guard<std::mutex> lock(listenerMutex_);
    listeners_.remove_if([token](const ListenerEntry& entry) { return entry.token == token; });
}

void NodeManager::emit(NodeEvent event, const std::string& id) {
    std::vector<Listener> callbacks;
    {
        // The callbacks are copied and run without the lock, so a listener may add or remove
        // listeners itself. The price is that a listener removed during an emit can still be
        // called once afterwards.
        std::lock_guard<std::mutex> lock(listenerMutex_);
        callbacks.reserve(listeners_.size());
        for (const ListenerEntry& entry : listeners_) callbacks.push_back(entry.callback);
    }
    for (const Listener& callback : callbacks) {
        // Each call has its own try, so a failing listener neither keeps the event from the others
        // nor reaches the caller that changed the registry.
        try {
            callback(event, id);
        } catch (const Poco::Exception& e) {
            logger_.error("node listener failed: " + e.displayText());
        } catch (const std::exception& e) {
            logger_.error(std::string("node listener failed: ") + e.what());
        } catch (...) {
            logger_.error("node listener failed (unknown exception)");
        }
    }
}

// --- Threads ----------------------------------------------------------------------------

void NodeManager::startThread(std::function<void()> task) {
    std::shared_ptr<Background> background = background_;
    {
        std::lock_guard<std::mutex> lock(background->mutex);
        // Counted before the thread exists; otherwise the destructor could see zero between the
        // start and the thread's first step and stop waiting too early.
        ++background->running;
    }
    auto counted = [background, task = std::move(task)] {
        try {
            task();
        } catch (...) {
        }
        // Reached even when the task throws, since a missed decrement would make the destructor
        // wait its full bound.
        std::lock_guard<std::mutex> lock(background->mutex);
        --background->running;
        background->idle.notify_all();
    };
    try {
        if (tuning_.startThread)
            tuning_.startThread(std::move(counted));
        else
            std::thread(std::move(counted)).detach();
    } catch (...) {
        // No thread will run the decrement, so the count is taken back here before the exception
        // goes on to whoever asked for the thread.
        std::lock_guard<std::mutex> lock(background->mutex);
        --background->running;
        throw;
    }
}

void NodeManager::connectAsync(const NodePtr& node) {
    NodeTaskQueue::Task task;
    // The task owns a handle to the node, so a node removed while its connect is still queued
    // stays alive until the task is done.
    task.run = [node] {
        try {
            // Lines logged while connecting tell the app why this node failed.
            const LogSubject subject(LogSubject::Kind::Node, node->id());
            node->connect();
        } catch (...) {
        }
    };
    try {
        tasks_->post(std::move(task));
    } catch (const std::exception& e) {
        // Not a single thread could start: the node fails now and the supervisor retries it.
        try {
            node->markFailed(std::string("connect could not start: ") + e.what());
        } catch (...) {
        }
    }
}

void NodeManager::disconnectAsync(const NodePtr& node) {
    // Kept as a named function because it has two uses: the task gets a copy, and the original can
    // still run on this thread when posting fails.
    auto disconnect = [node] {
        try {
            node->disconnect();
        } catch (...) {
        }
    };
    NodeTaskQueue::Task task;
    task.run = disconnect;
    // A node left open would hold its device and descriptors until the process ends.
    task.droppable = false;
    try {
        tasks_->post(std::move(task));
    } catch (const std::exception& e) {
        logger_.warning(std::string("Node disconnect runs on the caller's thread (no thread could start): ") +
                        e.what());
        disconnect();
    }
}

void NodeManager::disconnectNodes(const std::vector<NodePtr>& nodes) {
    for (const NodePtr& node : nodes) {
        if (!node) continue;
        try {
            // Cleared first, so the disconnect ordered here is not reported to the supervisor as a
            // state change.
            node->setStateCallback({});
        } catch (...) {
        }
        disconnectAsync(node);
    }
    // Each node bounds its own disconnect; a round of maxConcurrent of them gets stopWait.
    const std::size_t rounds = nodes.size() / std::max<std::size_t>(tuning_.maxConcurrent, 1) + 1;
    const auto bound = tuning_.stopWait * static_cast<int64_t>(rounds);
    if (!tasks_->waitIdle(bound))
        logger_.warning("NodeManager: node disconnects still running after " +
                        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(bound).count()) +
                        " ms; going on without them");
}

} // namespace tvq
