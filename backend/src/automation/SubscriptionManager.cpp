#include "automation/SubscriptionManager.h"

#include "automation/SourceAddress.h"
#include "core/ClientDeviceWait.h"
#include "core/DeviceExchanges.h"
#include "core/SubscribeDeferral.h"
#include "core/SubscribeRefusal.h"

#include <Poco/Exception.h>

#include <cstdint>

namespace tvq {

SubscriptionManager::SubscriptionManager(std::shared_ptr<NodeManager> nodes, std::shared_ptr<ValueStore> store,
                                         std::shared_ptr<GlobalVars> globals, Poco::Logger& logger)
    : nodes_(std::move(nodes)), store_(std::move(store)), globals_(std::move(globals)), logger_(logger),
      owed_([this](const std::string&, const std::string& entryId) { retryOwed(entryId); }) {
    if (store_) {
        store_->setSubscribeCallbacks([this](const DataPoint& e) { onSubscribeAdded(e); },
                                      [this](const DataPoint& e) { onSubscribeRemoved(e); });
        store_->setRuleTrigger([this](const DataPoint& rule) { dispatchRule(rule); });
        store_->setTemplateListener([this](const std::vector<std::string>& ids) { onTemplateRulesChanged(ids); });
    }
    if (nodes_) {
        listenerToken_ = nodes_->addListener([this](NodeEvent event, const std::string& id) {
            if (event != NodeEvent::Replaced && event != NodeEvent::Removed) event = NodeEvent::Added;
            onNodeEvent(event, id);
        });
    }
}

SubscriptionManager::~SubscriptionManager() {
    owed_.stop();
    deferredUnsubscribes_.stop();
    if (store_) store_->setTemplateListener({});
    {
        std::lock_guard<std::mutex> lock(templateMutex_);
        templateStop_ = true;
        pendingRuleIds_.clear();
    }
    templateSignal_.notify_all();
    if (templateThread_.joinable()) templateThread_.join();

    if (nodes_ && listenerToken_ != 0) nodes_->removeListener(listenerToken_);
    {
        std::lock_guard<std::mutex> lock(eventMutex_);
        eventStop_ = true;
        eventQueue_.clear();
    }
    eventSignal_.notify_all();
    if (worker_.joinable()) worker_.join();

    if (store_) {
        store_->setSubscribeCallbacks({}, {});
        store_->setRuleTrigger({});
    }
}

NodeManager::NodePtr SubscriptionManager::resolveSourceNode(const DataPoint& entry, bool log) {
    if (!nodes_) return {};
    if (entry.protocol == "node") {
        auto node = nodes_->getNode(entry.ip);
        if (!node && log)
            logger_.warning("Subscribe: no node with id '" + entry.ip + "' for " + sourceKey(entry));
        return node;
    }
    std::string host;
    uint16_t port = 0;
    splitHostPort(entry.ip, host, port);
    auto node = nodes_->findByEndpoint(entry.protocol, host, port);
    if (!node) {
        if (log) logger_.warning("Subscribe: no matching node for " + entry.protocol + "://" + entry.ip);
        return {};
    }
    if (log) {
        const auto count = nodes_->countByEndpoint(entry.protocol, host, port);
        if (count > 1)
            logger_.warning("Subscribe: ambiguous endpoint " + entry.protocol + "://" + entry.ip + " - " +
                            std::to_string(count) +
                            " nodes share it, the source is attached to an arbitrary one (path=" + entry.path +
                            "). Create the source again from the node tree: it is then addressed by node id.");
    }
    return node;
}

bool SubscriptionManager::isRecorded(const std::string& key) {
    std::lock_guard<std::mutex> lock(tableMutex_);
    return sourceTable_.count(key) > 0;
}

void SubscriptionManager::recordSourceLocked(const std::string& key, const std::string& nodeId) {
    auto [it, added] = sourceTable_.try_emplace(key, nullptr);
    if (!added) {
        if (*it->second == nodeId) return;
        auto old = sourcesByNode_.find(*it->second);
        if (old != sourcesByNode_.end() && old->second.keys.erase(&it->first) && old->second.keys.empty() &&
            old->second.parameters.empty())
            sourcesByNode_.erase(old);
    }
    try {
        auto byNode = sourcesByNode_.try_emplace(nodeId).first;
        byNode->second.keys.insert(&it->first);
        it->second = &byNode->first;
    } catch (...) {
        sourceTable_.erase(it); // no entry may be left without its node
        throw;
    }
}

void SubscriptionManager::forgetSourceLocked(const std::string& key) {
    auto it = sourceTable_.find(key);
    if (it == sourceTable_.end()) return;
    auto byNode = sourcesByNode_.find(*it->second);
    if (byNode != sourcesByNode_.end() && byNode->second.keys.erase(&it->first) && byNode->second.keys.empty() &&
        byNode->second.parameters.empty())
        sourcesByNode_.erase(byNode);
    sourceTable_.erase(it);
}

std::shared_ptr<SubscriptionManager::Parameter> SubscriptionManager::parameterLocked(const std::string& nodeId,
                                                                                     const std::string& path) {
    auto byNode = sourcesByNode_.find(nodeId);
    if (byNode == sourcesByNode_.end()) return nullptr;
    auto found = byNode->second.parameters.find(std::string_view(path));
    return found == byNode->second.parameters.end() ? nullptr : found->second;
}

void SubscriptionManager::eraseParameterLocked(const std::string& nodeId, const std::shared_ptr<Parameter>& parameter) {
    auto byNode = sourcesByNode_.find(nodeId);
    if (byNode == sourcesByNode_.end()) return;
    auto found = byNode->second.parameters.find(std::string_view(parameter->fanout->path()));
    if (found == byNode->second.parameters.end() || found->second != parameter) return;
    byNode->second.parameters.erase(found);
    if (byNode->second.keys.empty() && byNode->second.parameters.empty()) sourcesByNode_.erase(byNode);
}

std::shared_ptr<const SubscriptionManager::CallbackSource>
SubscriptionManager::callbackSource(const std::string& protocol, const std::string& ip) {
    std::string key;
    key.reserve(protocol.size() + 1 + ip.size());
    key.append(protocol).append(1, '\n').append(ip);
    std::lock_guard<std::mutex> lock(tableMutex_);
    std::weak_ptr<const CallbackSource>& slot = callbackSources_[key];
    if (auto shared = slot.lock()) return shared;
    // Sources of nodes that are gone leave expired slots; sweep them now and then.
    if (callbackSources_.size() > 64 && callbackSources_.size() > 2 * sourcesByNode_.size()) {
        for (auto it = callbackSources_.begin(); it != callbackSources_.end();) {
            if (it->second.expired() && it->first != key) it = callbackSources_.erase(it);
            else ++it;
        }
    }
    auto shared = std::make_shared<const CallbackSource>(CallbackSource{store_, protocol, ip});
    callbackSources_[key] = shared;
    return shared;
}

// The table lock covers only the table's own steps: a node's subscribe (an Ember+ console's
// first one reads its whole tree) runs outside it, so adds and removes of other sources, the
// import and node events go on meanwhile. Sources of one parameter still share one node
// subscription: a source that finds the parameter's subscribe under way joins it and waits for
// its outcome instead of subscribing a second time.
//
// Whichever way it goes, the add may wait on the device (its own subscribe, or another source's
// under way): an HTTP worker parks on the node for it, so its place serves other requests
// meanwhile. Refused a place (a flood of callers parked on the device, the stop), it keeps no
// worker either: a source the store holds must be subscribed, so the subscribe is made on the
// deferred thread (or at the next start) and the request answered at once.
void SubscriptionManager::onSubscribeAdded(const DataPoint& entry) {
    const std::string key = sourceKey(entry);
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        if (sourceTable_.count(key) || claims_.count(key)) return;
    }
    auto node = resolveSourceNode(entry, true);
    if (!node) return;
    std::string refusal;
    const DeviceWaitBound::Parking parked = parkForCaller(node.get(), refusal);
    const std::string id = node->id();
    if (!refusal.empty() && deferSubscribe(entry, key, id, refusal)) return;
    auto source = callbackSource(entry.protocol, entry.ip);
    for (;;) {
        std::shared_ptr<Parameter> parameter;
        {
            std::unique_lock<std::mutex> lock(tableMutex_);
            if (sourceTable_.count(key) || claims_.count(key)) return; // another add of it came first
            parameter = parameterLocked(id, entry.path);
            if (!parameter) {
                // The first source of this parameter subscribes the node.
                parameter = std::make_shared<Parameter>();
                parameter->fanout = std::make_shared<SourceFanout>(entry.path);
                parameter->node = node;
                parameter->call = Parameter::Call::Subscribe;
                parameter->fanout->add(source);
                claims_[key] = Claim{parameter, id};
                sourcesByNode_[id].parameters[parameter->fanout->path()] = parameter;
            } else if (parameter->call == Parameter::Call::None) {
                // Another source already holds this parameter of the node: it shares that subscription.
                parameter->fanout->add(std::move(source));
                recordSourceLocked(key, id);
                lock.unlock();
                noteSubscribed(entry);
                logger_.information("Subscribed: " + key);
                return;
            } else if (parameter->call == Parameter::Call::Unsubscribe) {
                // The last source just left: subscribe anew once the node has been told.
                tableChanged_.wait(lock, [&] { return parameter->call != Parameter::Call::Unsubscribe; });
                continue;
            } else {
                // Its subscribe is under way: values go to this source from the start, and the
                // outcome is this source's too.
                parameter->fanout->add(source);
                claims_[key] = Claim{parameter, id};
                tableChanged_.wait(lock, [&] { return parameter->call != Parameter::Call::Subscribe; });
                auto claim = claims_.find(key);
                if (claim == claims_.end() || claim->second.parameter != parameter) return; // removed meanwhile
                claims_.erase(claim);
                if (parameter->subscribed && parameterLocked(id, entry.path) == parameter) {
                    recordSourceLocked(key, id);
                    lock.unlock();
                    noteSubscribed(entry);
                    logger_.information("Subscribed: " + key);
                    return;
                }
                continue; // that subscribe failed: this source tries on its own
            }
        }
        subscribeParameter(entry, key, node, parameter);
        return;
    }
}

bool SubscriptionManager::deferSubscribe(const DataPoint& entry, const std::string& key, const std::string& nodeId,
                                         const std::string& refusal) {
    if (DeviceExchanges::process().stopping()) {
        SubscribeDeferral::note(refusal + " - the data point is stored and is subscribed when the service starts again");
        return true;
    }
    if (!owed_.owe(nodeId, key, entry.idText(), false)) return false;
    logger_.information("Subscribe: " + key + " deferred (" + refusal + ")");
    SubscribeDeferral::note(refusal + " - the data point is stored and is subscribed once the device has room");
    return true;
}

bool SubscriptionManager::oweUnanswered(const DataPoint& entry, const std::string& key, const std::string& nodeId,
                                        const std::string& refusal) {
    if (!owed_.owe(nodeId, key, entry.idText(), true)) return false;
    logger_.information("Subscribe: " + key + " owed until the device answers (" + refusal + ")");
    SubscribeDeferral::note(refusal + " - the data point is stored and is subscribed once the device answers");
    return true;
}

void SubscriptionManager::retryOwed(const std::string& entryId) {
    DataPoint current; // the source may have been removed meanwhile
    if (!store_ || !store_->find(ValueStore::Kind::Subscribe, entryId, current)) return;
    const SubscribeRefusal retrying(true);
    onSubscribeAdded(current);
}

void SubscriptionManager::subscribeParameter(const DataPoint& entry, const std::string& key,
                                             const NodeManager::NodePtr& node,
                                             const std::shared_ptr<Parameter>& parameter) {
    const std::string id = node->id();
    // Every way out ends the call (the outcome below does so under the lock), so the sources
    // waiting for it go on.
    struct CallEnd {
        SubscriptionManager& manager;
        const std::shared_ptr<Parameter>& parameter;
        ~CallEnd() {
            {
                std::lock_guard<std::mutex> lock(manager.tableMutex_);
                if (parameter->call == Parameter::Call::Subscribe) {
                    parameter->call = Parameter::Call::None;
                    parameter->subscribed = false;
                }
            }
            manager.tableChanged_.notify_all();
        }
    } callEnd{*this, parameter};

    bool ok = false;
    std::string refusal;     // the node's own reason when it refuses
    bool unanswered = false; // the device did not answer: the subscribe is owed
    try {
        std::shared_ptr<SourceFanout> fanout = parameter->fanout;
        const SubscribeRefusal noted;
        ok = node->subscribe(entry.path, [fanout](const std::string& path, const std::string& value) {
            fanout->deliver(path, value);
        });
        if (!ok) {
            refusal = noted.reason();
            unanswered = noted.unanswered();
        }
    } catch (const Poco::Exception& e) {
        logger_.error("Plugin subscribe failed: " + e.displayText());
        refusal = "subscribe failed: " + e.displayText();
    } catch (...) {
        logger_.error("Plugin subscribe failed (unknown exception)");
        refusal = "subscribe failed (unknown exception)";
    }
    const auto current = ok && nodes_ ? nodes_->getNode(id) : NodeManager::NodePtr();

    enum class Outcome { Refused, Replaced, Recorded, SourceGone, NobodyLeft } outcome;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        auto claim = claims_.find(key);
        const bool mine = claim != claims_.end() && claim->second.parameter == parameter;
        if (mine) claims_.erase(claim);
        const bool kept = parameterLocked(id, entry.path) == parameter; // not dropped by a node event
        parameter->call = Parameter::Call::None;
        parameter->subscribed = false;
        if (!ok) {
            outcome = Outcome::Refused;
            eraseParameterLocked(id, parameter);
        } else if (!kept || current != node) {
            outcome = Outcome::Replaced;
            eraseParameterLocked(id, parameter);
        } else if (parameter->fanout->size() == 0) {
            // Every source of it was removed while the node subscribed: the node is told at once.
            outcome = Outcome::NobodyLeft;
            parameter->call = Parameter::Call::Unsubscribe;
        } else {
            outcome = mine ? Outcome::Recorded : Outcome::SourceGone;
            parameter->subscribed = true;
            if (mine) recordSourceLocked(key, id);
        }
    }
    switch (outcome) {
    case Outcome::Refused:
        // Ended by the stop rather than refused by the device: the caller is told to come back.
        if (DeviceExchanges::process().stopping()) {
            if (!unanswered) noteRefusal(entry, node->type(), refusal);
            SubscribeDeferral::note(std::string(DeviceExchanges::stoppingText()) +
                                    " - the data point is stored and is subscribed when the service starts again");
            return;
        }
        // A device that did not answer has not said the path is missing.
        if (unanswered && oweUnanswered(entry, key, id, refusal)) return;
        noteRefusal(entry, node->type(), refusal);
        return;
    case Outcome::Replaced:
        logger_.information("Subscribe: " + key + " not recorded, node " + id + " was replaced or removed meanwhile");
        return;
    case Outcome::Recorded:
        noteSubscribed(entry);
        logger_.information("Subscribed: " + key);
        owed_.deviceAnswers(id);
        return;
    case Outcome::SourceGone:
    case Outcome::NobodyLeft:
        logger_.information("Subscribe: " + key + " not recorded, the source was removed meanwhile");
        break;
    }
    if (outcome == Outcome::NobodyLeft) unsubscribeParameter(id, parameter);
}

// A refusal with the node's reason is logged with it: "does not support subscribe" would be
// untrue of a kind that subscribes other paths. The sources' entries show the reason.
void SubscriptionManager::noteRefusal(const DataPoint& entry, const std::string& type, const std::string& reason) {
    if (reason.empty())
        logger_.warning("Plugin '" + type + "' does not support subscribe (path=" + entry.path + ")");
    else
        logger_.warning("Plugin '" + type + "' refused subscribe (path=" + entry.path + "): " + reason);
    if (store_)
        store_->setSubscribeError(entry.protocol, entry.ip, entry.path,
                                  reason.empty() ? "the " + type + " node does not take subscriptions for this path"
                                                 : reason);
}

void SubscriptionManager::noteSubscribed(const DataPoint& entry) {
    if (store_) store_->setSubscribeError(entry.protocol, entry.ip, entry.path, std::string());
}

void SubscriptionManager::unsubscribeParameter(const std::string& nodeId, const std::shared_ptr<Parameter>& parameter) {
    if (auto node = parameter->node.lock()) {
        try {
            node->unsubscribe(parameter->fanout->path());
        } catch (const Poco::Exception& e) {
            logger_.error("Plugin unsubscribe failed: " + e.displayText());
        } catch (...) {
        }
    }
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        eraseParameterLocked(nodeId, parameter);
        parameter->call = Parameter::Call::None;
        parameter->subscribed = false;
    }
    tableChanged_.notify_all();
}

void SubscriptionManager::onSubscribeRemoved(const DataPoint& entry) {
    const std::string key = sourceKey(entry);
    owed_.drop(key);
    std::shared_ptr<Parameter> last;
    std::string nodeId;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        if (auto claim = claims_.find(key); claim != claims_.end()) {
            // Its subscribe is under way: the source leaves the fan-out now, and whoever makes
            // that subscribe tells the node when no source is left.
            claim->second.parameter->fanout->remove(entry.protocol, entry.ip);
            claims_.erase(claim);
            return;
        }
        auto recorded = sourceTable_.find(key);
        if (recorded == sourceTable_.end()) return;
        nodeId = *recorded->second;
        forgetSourceLocked(key);
        // Only this source leaves the parameter's fan-out; the node is unsubscribed when it was
        // the last one there.
        if (auto parameter = parameterLocked(nodeId, entry.path)) {
            if (!parameter->fanout->remove(entry.protocol, entry.ip) && parameter->call == Parameter::Call::None) {
                parameter->call = Parameter::Call::Unsubscribe;
                last = std::move(parameter);
            }
        }
    }
    if (last) {
        // The node's unsubscribe may wait on its device: a worker parks for it, as for a subscribe.
        std::string refusal;
        const auto node = last->node.lock();
        const DeviceWaitBound::Parking parked = node ? parkForCaller(node.get(), refusal) : DeviceWaitBound::Parking();
        // Refused a place, it is made on the deferred thread: the removal is stored and answered.
        if (refusal.empty() ||
            !deferredUnsubscribes_.add(std::to_string(reinterpret_cast<std::uintptr_t>(last.get())),
                                       [this, nodeId, last] { unsubscribeParameter(nodeId, last); }))
            unsubscribeParameter(nodeId, last);
    }
    logger_.information("Unsubscribed: " + key);
}

void SubscriptionManager::rehydrate() {
    if (!store_) return;
    for (const auto& entry : store_->subscribes()) onSubscribeAdded(entry);
}

void SubscriptionManager::onNodeEvent(NodeEvent event, const std::string& nodeId) {
    {
        std::lock_guard<std::mutex> lock(eventMutex_);
        if (eventStop_) return;
        if (!queuedEvents_.emplace(static_cast<int>(event), nodeId).second) return;
        eventQueue_.push_back({event, nodeId});
        if (!worker_.joinable()) {
            try {
                worker_ = std::thread([this] { eventLoop(); });
            } catch (const std::exception&) {
                eventQueue_.pop_back();
                queuedEvents_.erase({static_cast<int>(event), nodeId});
                logger_.error("Node event: cannot start the worker thread, subscriptions of node " + nodeId +
                              " are not rebuilt");
                return;
            }
        }
    }
    eventSignal_.notify_one();
}

void SubscriptionManager::eventLoop() {
    for (;;) {
        std::deque<QueuedEvent> events;
        {
            std::unique_lock<std::mutex> lock(eventMutex_);
            eventSignal_.wait(lock, [this] { return eventStop_ || !eventQueue_.empty(); });
            if (eventStop_) return;
            events.swap(eventQueue_);
            queuedEvents_.clear();
        }
        try {
            handleNodeEvents(events);
        } catch (const Poco::Exception& e) {
            logger_.error("Node event failed: " + e.displayText());
        } catch (const std::exception& e) {
            logger_.error(std::string("Node event failed: ") + e.what());
        } catch (...) {
            logger_.error("Node event failed (unknown exception)");
        }
    }
}

std::unordered_set<std::string> SubscriptionManager::dropSubscriptionsOfNode(const std::string& nodeId) {
    std::unordered_set<std::string> dropped;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        // Subscribes under way on the old node object are recorded nowhere now; their sources
        // are subscribed anew like the others.
        for (auto it = claims_.begin(); it != claims_.end();) {
            if (it->second.nodeId == nodeId) it = claims_.erase(it);
            else ++it;
        }
        auto byNode = sourcesByNode_.find(nodeId);
        if (byNode == sourcesByNode_.end()) return {};
        dropped.reserve(byNode->second.keys.size());
        for (const std::string* key : byNode->second.keys) {
            auto it = sourceTable_.find(*key);
            if (it != sourceTable_.end()) dropped.insert(std::move(sourceTable_.extract(it).key()));
        }
        sourcesByNode_.erase(byNode);
    }
    tableChanged_.notify_all();
    return dropped;
}

void SubscriptionManager::handleNodeEvents(const std::deque<QueuedEvent>& events) {
    if (!store_) return;
    // Forget the records of replaced and removed nodes, in queue order. A source dropped
    // by a replacement is subscribed again below and counts for that node.
    std::unordered_map<std::string, std::string> dropped;  // source key -> node id it was dropped from
    std::vector<std::string> built;                        // added or replaced node ids, first event order
    std::unordered_map<std::string, NodeEvent> buildEvent;
    for (const QueuedEvent& e : events) {
        if (e.event == NodeEvent::Replaced || e.event == NodeEvent::Removed) {
            const auto keys = dropSubscriptionsOfNode(e.nodeId);
            if (e.event == NodeEvent::Removed) {
                owed_.dropDevice(e.nodeId);
                for (const std::string& key : keys) dropped.erase(key);
                if (!keys.empty())
                    logger_.information("Node " + e.nodeId + " removed: " + std::to_string(keys.size()) +
                                        " source subscription(s) dropped");
                continue;
            }
            for (const std::string& key : keys) dropped[key] = e.nodeId;
        }
        if (buildEvent.emplace(e.nodeId, e.event).second) built.push_back(e.nodeId);
        else buildEvent[e.nodeId] = e.event;
    }
    if (built.empty()) return;

    struct Tally {
        std::size_t sources = 0;
        std::size_t established = 0;
    };
    std::unordered_map<std::string, Tally> tallies;
    for (const auto& entry : store_->subscribes()) {
        const std::string key = sourceKey(entry);
        std::string nodeId;
        if (auto it = dropped.find(key); it != dropped.end()) {
            nodeId = it->second;
        } else {
            if (isRecorded(key)) continue;
            auto node = resolveSourceNode(entry, false);
            if (!node || !buildEvent.count(node->id())) continue;
            nodeId = node->id();
        }
        Tally& tally = tallies[nodeId];
        ++tally.sources;
        onSubscribeAdded(entry);
        if (isRecorded(key)) ++tally.established;
    }
    for (const std::string& nodeId : built) {
        owed_.deviceAnswers(nodeId); // what it still owes is asked of the new node at once
        auto it = tallies.find(nodeId);
        if (it == tallies.end()) continue;
        logger_.information("Node " + nodeId +
                            (buildEvent[nodeId] == NodeEvent::Replaced ? " replaced: " : " added: ") +
                            std::to_string(it->second.established) + " of " + std::to_string(it->second.sources) +
                            " source subscription(s) established");
    }
}

} // namespace tvq
