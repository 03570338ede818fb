/*
 * Plays a scripted device for tests and supplies a node manager with the factory that builds such
 * nodes. A call to connect or subscribe first records itself, then waits on one condition variable
 * while the test holds it, and only then reads its scripted result. One mutex per node guards
 * script and records, and the waiting methods sleep on the same condition variable until a
 * recorded count or the state matches. State changes are made outside that mutex and followed by a
 * notification. The factory shares its own locked state with the object that made it, so kinds can
 * be rescripted after a manager has been given them.
 */
#include "support/FakeNode.h"

#include "core/LogSubject.h"
#include "core/SubscribeRefusal.h"

#include <stdexcept>

namespace tvq::test {

FakeNode::FakeNode(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger)
    : FakeNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger, Descriptor()) {}

// The descriptor is fixed for the node's life, which is why type(), transport() and the other
// getters read it without taking mutex_.
FakeNode::FakeNode(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger, Descriptor descriptor)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger),
      descriptor_(std::move(descriptor)) {}

FakeNode::~FakeNode() = default;

// The text is kept exactly as given, with no parsing, and the count grows even when the same
// options are set again.
void FakeNode::setOptions(const std::string& optionsJson) {
    std::lock_guard<std::mutex> lock(mutex_);
    options_ = optionsJson;
    ++setOptionsCalls_;
}

std::string FakeNode::options() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return options_;
}

// The attempt is counted before it waits, so a held connect already shows in connectCount(). The
// result is true only for the outcome Connected; any other scripted state is published as it
// stands and gives false.
bool FakeNode::connect() {
    setState(Connecting);
    NodeState outcome;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++connects_;
        // A subject of another kind than a node is recorded as an empty string, so the list keeps
        // one entry per connect and its indexes match the attempts.
        connectSubjects_.push_back(LogSubject::currentKind() == LogSubject::Kind::Node ? LogSubject::currentId()
                                                                                        : std::string());
        // Counted even when nothing is held, which is why waitForHeldConnect() also tests held_.
        // The notification must come before the wait, or a test waiting for the blocked connect
        // would sleep until its timeout.
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
        --waiting_;
        // Read only after the hold ends, so an outcome queued while the connect is blocked still
        // applies to it. With Failed queued once and the default Connected, the first connect
        // fails and the second one succeeds.
        if (!outcomes_.empty()) {
            outcome = outcomes_.front();
            outcomes_.pop_front();
        } else {
            outcome = defaultOutcome_;
        }
    }
    setState(outcome);
    {
        // The state was set without mutex_, so the lock is taken just to notify. A waiter in
        // waitForState() has then either yet to test the state or is already asleep; without the
        // lock, the wake-up could fall between its test and its sleep and be lost.
        std::lock_guard<std::mutex> lock(mutex_);
        changed_.notify_all();
    }
    return outcome == Connected;
}

// The count and the notification come before the throw, so waitForDisconnects() also sees a
// disconnect that fails. A held connect is not released by this; it stays blocked until
// releaseConnects().
void FakeNode::disconnect() {
    StubNode::disconnect();
    std::lock_guard<std::mutex> lock(mutex_);
    ++disconnects_;
    changed_.notify_all();
    if (disconnectThrows_) throw std::runtime_error("fake disconnect failed");
}

void FakeNode::setDisconnectThrows(bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    disconnectThrows_ = fail;
}

// The result is read after the hold, so a test can choose it while the call is blocked. A refused
// call leaves an earlier subscriber of the path in place, while an accepted one replaces it.
bool FakeNode::subscribe(const std::string& path, ValueCallback callback) {
    std::unique_lock<std::mutex> lock(mutex_);
    subscribeCalls_.push_back(path);
    ++heldSubscribes_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !subscribesHeld_; });
    --heldSubscribes_;
    if (SubscribeRefusal::retrying()) ++retriedSubscribes_;
    if (!subscribeResult_) {
        // An unanswered refusal is noted even with an empty reason, whereas a plain one needs a
        // text to be noted at all.
        if (subscribeUnanswered_) SubscribeRefusal::noteUnanswered(subscribeRefusal_);
        else if (!subscribeRefusal_.empty()) SubscribeRefusal::note(subscribeRefusal_);
        return false;
    }
    // Held through a shared pointer so that publish() can keep the callback alive after letting go
    // of the mutex.
    subscribers_[path] = std::make_shared<const ValueCallback>(std::move(callback));
    return true;
}

// The call is recorded whether or not the path had a subscriber; the result tells which.
bool FakeNode::unsubscribe(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    unsubscribeCalls_.push_back(path);
    return subscribers_.erase(path) > 0;
}

// A refused write is recorded too, so writes() lists attempts and not just accepted values.
bool FakeNode::set(const std::string& path, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    writes_.push_back(Write{path, value});
    changed_.notify_all();
    if (!setResult_ && !setRefusal_.empty()) logger().warning(setRefusal_);
    return setResult_;
}

void FakeNode::setDefaultOutcome(NodeState outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultOutcome_ = outcome;
}

void FakeNode::queueOutcome(NodeState outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    outcomes_.push_back(outcome);
}

void FakeNode::holdConnects() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

// Clears the flag for later connects as well as blocked ones. All sleepers must be woken, since
// connects, subscribes and test waiters share the condition variable and waking one might reach
// the wrong one.
void FakeNode::releaseConnects() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
    }
    changed_.notify_all();
}

void FakeNode::holdSubscribes() {
    std::lock_guard<std::mutex> lock(mutex_);
    subscribesHeld_ = true;
}

void FakeNode::releaseSubscribes() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        subscribesHeld_ = false;
    }
    changed_.notify_all();
}

bool FakeNode::waitForHeldSubscribes(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return subscribesHeld_ && heldSubscribes_ >= count; });
}

void FakeNode::setSetResult(bool result) {
    std::lock_guard<std::mutex> lock(mutex_);
    setResult_ = result;
}

void FakeNode::setSetRefusal(std::string warning) {
    std::lock_guard<std::mutex> lock(mutex_);
    setRefusal_ = std::move(warning);
}

// The three values change under one lock, so a subscribe on another thread never combines a new
// result with an old reason.
void FakeNode::setSubscribeResult(bool result, std::string refusal, bool unanswered) {
    std::lock_guard<std::mutex> lock(mutex_);
    subscribeResult_ = result;
    subscribeRefusal_ = std::move(refusal);
    subscribeUnanswered_ = unanswered;
}

int FakeNode::retriedSubscribes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return retriedSubscribes_;
}

// The callback runs without mutex_, so it may call set() or unsubscribe() on this node without
// deadlock. An unsubscribe made meanwhile does not stop a call already picked up. An empty
// callback still counts as a subscriber and gives true.
bool FakeNode::publish(const std::string& path, const std::string& value) {
    std::shared_ptr<const ValueCallback> callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = subscribers_.find(path);
        if (it == subscribers_.end()) return false;
        callback = it->second;
    }
    if (callback && *callback) (*callback)(path, value);
    return true;
}

void FakeNode::forceState(NodeState next) {
    setState(next);
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
}

std::vector<std::string> FakeNode::connectSubjects() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connectSubjects_;
}

int FakeNode::connectCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connects_;
}

int FakeNode::disconnectCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return disconnects_;
}

int FakeNode::setOptionsCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return setOptionsCalls_;
}

std::vector<FakeNode::Write> FakeNode::writes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

// Lists current subscriptions sorted by path, unlike subscribeCalls(), which keeps call order,
// repeats and refusals.
std::vector<std::string> FakeNode::subscribedPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> paths;
    for (const auto& entry : subscribers_) paths.push_back(entry.first);
    return paths;
}

std::vector<std::string> FakeNode::subscribeCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return subscribeCalls_;
}

std::vector<std::string> FakeNode::unsubscribeCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return unsubscribeCalls_;
}

// Counts attempts since construction, not finished ones: it can return while the connect is still
// held. Use waitForState() to wait for the outcome.
bool FakeNode::waitForConnects(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return connects_ >= count; });
}

bool FakeNode::waitForDisconnects(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return disconnects_ >= count; });
}

// Sees only the state present when it wakes, so a short Connecting can pass unnoticed unless
// connects are held.
bool FakeNode::waitForState(NodeState wanted, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return state() == wanted; });
}

bool FakeNode::waitForHeldConnect(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return held_ && waiting_ > 0; });
}

// --- FakeNodeKinds ------------------------------------------------------------------------

FakeNodeKinds::FakeNodeKinds() : state_(std::make_shared<State>()) { addKind(FakeNode::Descriptor()); }

// Redefining a type replaces its descriptor and port, but keeps its scripted outcome, hold and
// throw settings and its place in the catalogue.
void FakeNodeKinds::addKind(const FakeNode::Descriptor& descriptor, uint16_t defaultPort) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto [it, inserted] = state_->kinds.try_emplace(descriptor.type);
    it->second.descriptor = descriptor;
    it->second.defaultPort = defaultPort;
    if (inserted) state_->order.push_back(descriptor.type);
}

// An unregistered type throws std::out_of_range, as in the two setters below. Nodes already built
// keep their own script.
void FakeNodeKinds::setDefaultOutcome(const std::string& type, NodeState outcome) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->kinds.at(type).outcome = outcome;
}

void FakeNodeKinds::setHoldConnects(const std::string& type, bool hold) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->kinds.at(type).hold = hold;
}

void FakeNodeKinds::setCreateThrows(const std::string& type, bool fail) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->kinds.at(type).throws = fail;
}

NodeManager::Kinds FakeNodeKinds::kinds(NodeManager::Kinds base) const {
    NodeManager::Kinds result;
    // The factory captures the shared state instead of this, so it stays usable after the
    // FakeNodeKinds object is gone.
    std::shared_ptr<State> state = state_;
    NodeManager::Kinds::Create baseCreate = base.create;
    result.create = [state, baseCreate](const std::string& type, std::string id, const std::string& name,
                                        const std::string& host, uint16_t port, const std::string& password,
                                        Poco::Logger* logger) -> NodeManager::NodePtr {
        // The script is copied under the lock and used after it, so neither the base factory nor
        // the node's constructor runs with the mutex held.
        KindScript script;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            auto it = state->kinds.find(type);
            if (it == state->kinds.end()) {
                if (!baseCreate) return nullptr;
                script.throws = false;
                // An empty type marks a kind left to the base factory. It has to be cleared
                // because a fresh descriptor already says "fake".
                script.descriptor.type.clear();
            } else {
                script = it->second;
            }
        }
        if (script.descriptor.type.empty())
            return baseCreate(type, std::move(id), name, host, port, password, logger);
        if (script.throws) throw std::runtime_error("fake kind '" + type + "' refuses to build");
        auto node = std::make_shared<FakeNode>(std::move(id), name, host, port, password, logger, script.descriptor);
        // Outcome and hold are applied before the node is handed out, so its very first connect
        // follows them.
        node->setDefaultOutcome(script.outcome);
        if (script.hold) node->holdConnects();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->created.push_back(node);
        return node;
    };
    result.checkOptions = base.checkOptions;
    result.catalog = base.catalog;
    // The catalogue is a snapshot: a kind added later can be built by this factory but is not
    // listed in it.
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const std::string& type : state_->order) {
        const KindScript& script = state_->kinds.at(type);
        NodeTypeInfo info;
        info.type = script.descriptor.type;
        info.displayName = script.descriptor.displayName;
        info.description = "Fake node kind for tests";
        info.defaultPort = script.defaultPort;
        info.transport = script.descriptor.transport;
        info.direction = script.descriptor.direction;
        result.catalog.push_back(info);
    }
    return result;
}

std::vector<std::shared_ptr<FakeNode>> FakeNodeKinds::created() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->created;
}

// Searches from the newest end, since an id can be built again: with "n1" at positions 0 and 3,
// position 3 is returned. An unknown id gives null.
std::shared_ptr<FakeNode> FakeNodeKinds::node(const std::string& id) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (auto it = state_->created.rbegin(); it != state_->created.rend(); ++it)
        if ((*it)->id() == id) return *it;
    return nullptr;
}

std::size_t FakeNodeKinds::createdCount() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->created.size();
}

} // namespace tvq::test
