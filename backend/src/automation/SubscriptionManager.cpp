#include "automation/SubscriptionManager.h"

#include "automation/SourceAddress.h"

#include <Poco/Exception.h>

namespace tvq {

SubscriptionManager::SubscriptionManager(std::shared_ptr<NodeManager> nodes, std::shared_ptr<ValueStore> store,
                                         std::shared_ptr<GlobalVars> globals, Poco::Logger& logger)
    : nodes_(std::move(nodes)), store_(std::move(store)), globals_(std::move(globals)), logger_(logger) {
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
    std::lock_guard<std::recursive_mutex> lock(tableMutex_);
    return sourceTable_.count(key) > 0;
}

void SubscriptionManager::recordSource(const std::string& key, const std::string& nodeId) {
    std::lock_guard<std::recursive_mutex> lock(tableMutex_);
    auto [it, added] = sourceTable_.try_emplace(key, nullptr);
    if (!added) {
        if (*it->second == nodeId) return;
        auto old = sourcesByNode_.find(*it->second);
        if (old != sourcesByNode_.end() && old->second.keys.erase(&it->first) && old->second.keys.empty() &&
            old->second.fanouts.empty())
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

bool SubscriptionManager::forgetSource(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(tableMutex_);
    auto it = sourceTable_.find(key);
    if (it == sourceTable_.end()) return false;
    auto byNode = sourcesByNode_.find(*it->second);
    if (byNode != sourcesByNode_.end() && byNode->second.keys.erase(&it->first) && byNode->second.keys.empty() &&
        byNode->second.fanouts.empty())
        sourcesByNode_.erase(byNode);
    sourceTable_.erase(it);
    return true;
}

std::shared_ptr<SourceFanout> SubscriptionManager::fanoutOf(const std::string& nodeId, const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(tableMutex_);
    auto byNode = sourcesByNode_.find(nodeId);
    if (byNode == sourcesByNode_.end()) return nullptr;
    auto found = byNode->second.fanouts.find(std::string_view(path));
    return found == byNode->second.fanouts.end() ? nullptr : found->second;
}

std::shared_ptr<const SubscriptionManager::CallbackSource>
SubscriptionManager::callbackSource(const std::string& protocol, const std::string& ip) {
    std::string key;
    key.reserve(protocol.size() + 1 + ip.size());
    key.append(protocol).append(1, '\n').append(ip);
    std::lock_guard<std::recursive_mutex> lock(tableMutex_);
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

void SubscriptionManager::onSubscribeAdded(const DataPoint& entry) {
    const std::string key = sourceKey(entry);
    // One source at a time: two sources of one parameter must not both find it unsubscribed.
    std::lock_guard<std::recursive_mutex> lock(tableMutex_);
    if (isRecorded(key)) return;
    auto node = resolveSourceNode(entry, true);
    if (!node) return;
    const std::string id = node->id();
    auto source = callbackSource(entry.protocol, entry.ip);

    // Another source already reaches this parameter of the node: it shares that subscription.
    if (auto shared = fanoutOf(id, entry.path)) {
        shared->add(std::move(source));
        recordSource(key, id);
        logger_.information("Subscribed: " + key);
        return;
    }

    auto fanout = std::make_shared<SourceFanout>(entry.path);
    fanout->add(std::move(source));
    bool ok = false;
    try {
        ok = node->subscribe(entry.path, [fanout](const std::string& path, const std::string& value) {
            fanout->deliver(path, value);
        });
    } catch (const Poco::Exception& e) {
        logger_.error("Plugin subscribe failed: " + e.displayText());
    } catch (...) {
        logger_.error("Plugin subscribe failed (unknown exception)");
    }
    if (!ok) {
        logger_.warning("Plugin '" + node->type() + "' does not support subscribe (path=" + entry.path + ")");
        return;
    }
    auto current = nodes_ ? nodes_->getNode(id) : NodeManager::NodePtr();
    if (current != node) {
        logger_.information("Subscribe: " + key + " not recorded, node " + id + " was replaced or removed meanwhile");
        return;
    }
    recordSource(key, id);
    NodeSources& sources = sourcesByNode_[id];
    const std::string_view path = fanout->path();
    sources.fanouts[path] = std::move(fanout);
    logger_.information("Subscribed: " + key);
}

void SubscriptionManager::onSubscribeRemoved(const DataPoint& entry) {
    const std::string key = sourceKey(entry);
    std::lock_guard<std::recursive_mutex> lock(tableMutex_);
    auto recorded = sourceTable_.find(key);
    if (recorded == sourceTable_.end()) return;
    const std::string nodeId = *recorded->second;
    // Only this source leaves the parameter's fan-out; the node is unsubscribed when it was
    // the last one there.
    bool last = true;
    if (auto byNode = sourcesByNode_.find(nodeId); byNode != sourcesByNode_.end()) {
        auto found = byNode->second.fanouts.find(std::string_view(entry.path));
        if (found != byNode->second.fanouts.end()) {
            last = !found->second->remove(entry.protocol, entry.ip);
            if (last) byNode->second.fanouts.erase(found);
        }
    }
    forgetSource(key);
    if (last) {
        auto node = nodes_ ? nodes_->getNode(nodeId) : NodeManager::NodePtr();
        if (node) {
            try {
                node->unsubscribe(entry.path);
            } catch (const Poco::Exception& e) {
                logger_.error("Plugin unsubscribe failed: " + e.displayText());
            } catch (...) {
            }
        }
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
    std::lock_guard<std::recursive_mutex> lock(tableMutex_);
    auto byNode = sourcesByNode_.find(nodeId);
    if (byNode == sourcesByNode_.end()) return {};
    std::unordered_set<std::string> dropped;
    dropped.reserve(byNode->second.keys.size());
    for (const std::string* key : byNode->second.keys) {
        auto it = sourceTable_.find(*key);
        if (it != sourceTable_.end()) dropped.insert(std::move(sourceTable_.extract(it).key()));
    }
    sourcesByNode_.erase(byNode);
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
        auto it = tallies.find(nodeId);
        if (it == tallies.end()) continue;
        logger_.information("Node " + nodeId +
                            (buildEvent[nodeId] == NodeEvent::Replaced ? " replaced: " : " added: ") +
                            std::to_string(it->second.established) + " of " + std::to_string(it->second.sources) +
                            " source subscription(s) established");
    }
}

} // namespace tvq
