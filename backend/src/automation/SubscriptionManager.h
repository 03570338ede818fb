#pragma once
#include "automation/DeferredDeviceCalls.h"
#include "automation/OwedSubscribes.h"
#include "automation/SourceFanout.h"
#include "core/DataPoint.h"
#include "core/GlobalVars.h"
#include "core/INode.h"
#include "core/NodeManager.h"
#include "core/ValueStore.h"

#include <Poco/Logger.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tvq {

class SyslogServer;

// Connects the value store to the nodes: subscribes every source of the store on its node
// and routes reported values into ValueStore::ingest; re-resolves sources when nodes are
// added, replaced or removed (on its worker thread); fires rules and renders string and
// live templates (on the template thread).
class SubscriptionManager {
public:
    SubscriptionManager(std::shared_ptr<NodeManager> nodes, std::shared_ptr<ValueStore> store,
                        std::shared_ptr<GlobalVars> globals, Poco::Logger& logger);
    ~SubscriptionManager();
    SubscriptionManager(const SubscriptionManager&) = delete;
    SubscriptionManager& operator=(const SubscriptionManager&) = delete;

    // ---- sources ----
    // A subscribe asked on an HTTP worker whose device has its full share of waiting requests
    // is made on a thread of the manager's instead, and the request answered at once (see
    // SubscribeDeferral); an unsubscribe likewise. A subscribe whose device did not answer is
    // owed likewise and made once the device answers (OwedSubscribes); only a refusal of the
    // node's own (the path does not exist) is final.
    void onSubscribeAdded(const DataPoint& entry);
    void onSubscribeRemoved(const DataPoint& entry);
    // Subscribes every stored source; called once at start-up after the data points are loaded.
    void rehydrate();
    void onNodeEvent(NodeEvent event, const std::string& nodeId);

    // ---- rules ----
    void dispatchRule(const DataPoint& rule);
    // Writer shared by the string and script modes; on false `error` says why.
    bool writeDestination(const std::string& destination, const std::string& value, std::string& error);

    // ---- live templates ----
    void onTemplateRulesChanged(const std::vector<std::string>& ruleIds);
    void setTemplateDelayMs(int milliseconds);

    // Rule firings write internal syslog entries while a server is set (nullptr clears it).
    void setSyslog(SyslogServer* syslog) { syslog_.store(syslog); }

private:
    struct QueuedEvent {
        NodeEvent event;
        std::string nodeId;
    };

    // sources
    // Handles the events in queue order, with one pass over the sources for all of them:
    // a large import emits thousands of node events at once.
    void handleNodeEvents(const std::deque<QueuedEvent>& events);
    NodeManager::NodePtr resolveSourceNode(const DataPoint& entry, bool log);
    std::unordered_set<std::string> dropSubscriptionsOfNode(const std::string& nodeId);
    bool isRecorded(const std::string& key);
    // What a node's subscription hands values to: the store and the address of the source's
    // node. Shared by every subscription on that node (thousands on a large one).
    using CallbackSource = SourceFanout::Source;
    std::shared_ptr<const CallbackSource> callbackSource(const std::string& protocol, const std::string& ip);

    // One node subscription, shared by every source of that parameter of the node. At most one
    // node call (subscribe or unsubscribe) runs for it at a time, outside the table lock; the
    // sources that meet one wait for its end on tableChanged_.
    struct Parameter {
        enum class Call { None, Subscribe, Unsubscribe };
        std::shared_ptr<SourceFanout> fanout;
        std::weak_ptr<INode> node; // the node object subscribed
        Call call = Call::None;
        bool subscribed = false; // the last subscribe succeeded
    };
    // A source whose subscribe is under way: the parameter it joined and its node.
    struct Claim {
        std::shared_ptr<Parameter> parameter;
        std::string nodeId;
    };
    // With the table lock held:
    void recordSourceLocked(const std::string& key, const std::string& nodeId);
    void forgetSourceLocked(const std::string& key);
    std::shared_ptr<Parameter> parameterLocked(const std::string& nodeId, const std::string& path);
    // Takes the parameter out of its node's sources, when it is still there.
    void eraseParameterLocked(const std::string& nodeId, const std::shared_ptr<Parameter>& parameter);
    // The subscribe of a parameter, made by the source that found it unsubscribed; it records
    // that source and ends the wait of the others.
    void subscribeParameter(const DataPoint& entry, const std::string& key, const NodeManager::NodePtr& node,
                            const std::shared_ptr<Parameter>& parameter);
    // What the source's entries show of its subscribe: the node's refusal, or nothing once it
    // is subscribed.
    void noteRefusal(const DataPoint& entry, const std::string& type, const std::string& reason);
    void noteSubscribed(const DataPoint& entry);
    // The unsubscribe of a parameter no source holds any more.
    void unsubscribeParameter(const std::string& nodeId, const std::shared_ptr<Parameter>& parameter);
    // A subscribe whose caller was refused a place among the device's waits (`refusal`): owed,
    // or made at the next start once the service stops; the reason is noted for the route. False
    // when it could not be deferred (the caller subscribes as it is).
    bool deferSubscribe(const DataPoint& entry, const std::string& key, const std::string& nodeId,
                        const std::string& refusal);
    // A subscribe the device did not answer (`refusal` says how): owed until it answers, the
    // reason noted for the route. False when it could not be owed (it is refused as any other).
    bool oweUnanswered(const DataPoint& entry, const std::string& key, const std::string& nodeId,
                       const std::string& refusal);
    // The paced retry of an owed subscribe (on the owed thread of its device).
    void retryOwed(const std::string& entryId);
    void eventLoop();

    // rules
    void dispatchPassThrough(const DataPoint& rule, const std::string& value);
    void dispatchScriptMode(const DataPoint& rule, const std::string& mode, const std::string& value);
    void runInlineScript(const DataPoint& rule, const std::string& language, const std::string& code,
                         const std::string& value);
    // Runs code in a fresh sandbox of `language` ("lua" or "js") with "value" and the store
    // variables as globals. `scopeSize` gets the number of store entries taken.
    bool runScript(const std::string& language, const std::string& code, const std::string& value,
                   std::string& error, std::string* result, std::size_t* scopeSize);
    // INode::set through the node's gate; on false `why` says what the node said (empty when the
    // gate refused, which logs its own line).
    bool setOnNode(const NodeManager::NodePtr& node, const std::string& path, const std::string& value,
                   std::string& why);

    // templates
    std::string renderStringRule(const DataPoint& rule, const std::string& value);
    void warnTemplateOnce(const DataPoint& rule, const std::string& message);
    void templateLoop();
    void renderLiveTemplate(const std::string& ruleId);

    std::shared_ptr<NodeManager> nodes_;
    std::shared_ptr<ValueStore> store_;
    std::shared_ptr<GlobalVars> globals_;
    Poco::Logger& logger_;
    std::atomic<SyslogServer*> syslog_{nullptr};

    // Guards the source tables below; held only for their lookups and changes, never while a
    // node, the registry or the store is called.
    std::mutex tableMutex_;
    std::condition_variable tableChanged_; // a node call of a parameter ended, or a node's sources went
    // The sources of one node: their recorded keys, and one parameter per subscribed path.
    struct NodeSources {
        std::unordered_set<const std::string*> keys;
        // keyed by a view of the parameter fan-out's own path
        std::unordered_map<std::string_view, std::shared_ptr<Parameter>> parameters;
    };
    // source key -> node id, and node id -> its sources. Each text is held once: the table
    // points at the node id kept as a key of sourcesByNode_, whose sets point at the keys
    // of the table (keys of node-based maps stay in place until erased).
    std::unordered_map<std::string, const std::string*> sourceTable_;
    std::unordered_map<std::string, NodeSources> sourcesByNode_;
    // source key -> its subscribe under way (not yet in sourceTable_)
    std::unordered_map<std::string, Claim> claims_;
    // protocol "\n" ip -> the callbacks' shared source, while a subscription holds it
    std::unordered_map<std::string, std::weak_ptr<const CallbackSource>> callbackSources_;

    uint64_t listenerToken_ = 0;

    std::mutex eventMutex_;
    std::condition_variable eventSignal_;
    std::deque<QueuedEvent> eventQueue_;
    std::set<std::pair<int, std::string>> queuedEvents_; // (event, node id) of eventQueue_, for merging
    bool eventStop_ = false;
    std::thread worker_;

    std::mutex templateMutex_;
    std::condition_variable templateSignal_;
    std::set<std::string> pendingRuleIds_;
    std::chrono::steady_clock::time_point deadline_{};
    uint32_t templateDelayMs_ = 150;
    bool templateStop_ = false;
    std::thread templateThread_;

    std::mutex warningMutex_;
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> warnings_;

    // Unsubscribes nobody waits for, on a thread of their own; subscribes nobody waits for are
    // owed (on threads of their own): a subscribe may wait for an unsubscribe of its parameter,
    // never the other way round.
    DeferredDeviceCalls deferredUnsubscribes_;
    OwedSubscribes owed_;
};

} // namespace tvq
