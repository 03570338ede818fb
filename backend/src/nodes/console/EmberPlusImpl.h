#pragma once
#include "core/StubNode.h"
#include "nodes/common/ExchangeDeadline.h"
#include "core/DeviceExchanges.h"
#include "nodes/common/TreeReadGate.h"
#include "nodes/console/EmberLookupMemory.h"
#include "nodes/console/EmberPlusSubscription.h"
#include "nodes/console/EmberTreeLimits.h"

#include <Poco/JSON/Object.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tvq::nodes {

class FetchConnection;

// Ember+ consumer of a device's parameter tree over TCP (S101 framing, Glow in BER).
// The tree is read on short request connections; values and writes travel on one live
// subscription connection, created on the first set or subscribe. Paths are "/Ember+"
// followed by the names shown in the tree, mapped to numeric Ember+ paths by the path cache.
// One path lookup per node at a time: a set or subscribe that meets one under way waits for it
// and then uses the name cache it filled, so a burst of writes right after start costs one tree
// walk and loses none. Tree requests from the API are answered from the last read while one runs.
// Disconnect ends the exchanges in progress and the waits for them.
class EmberPlusImpl : public StubNode {
public:
    // Levels below the root's entries that a tree request expands.
    static constexpr int kTreeDepth = 8;

    EmberPlusImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                  Poco::Logger* logger);
    ~EmberPlusImpl() override;

    static const NodeTypeInfo& typeInfo();
    // Process-wide names of the MF keys used as ON and PFL keys; an empty text keeps the name.
    static void setMfKeyNames(const std::string& onName, const std::string& pflName);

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

    // One tree request within the limits; cutReason (when given) tells which limit ended it
    // early, "" when none did. A root directory the provider does not answer is a failure
    // (an exception), not an empty tree. With a stop, a stop ends the request at once.
    static Poco::JSON::Array::Ptr fetchTree(const std::string& host, uint16_t port, int depth, int timeoutSeconds,
                                            Poco::Logger* logger, const EmberTreeLimits& limits = {},
                                            std::string* cutReason = nullptr, DeviceExchanges::Group* stop = nullptr);
    static void expand(FetchConnection& connection, Poco::JSON::Object::Ptr entry, int depth, Poco::Logger* logger);
    // The limits of this node's tree requests (the defaults unless changed here).
    void setTreeLimits(const EmberTreeLimits& limits);

    bool lookupCachedPath(const std::string& namePath, std::vector<int32_t>& numericPath, std::string* type);
    // Fills the path caches from one tree entry and its descendants; cacheMutex is held.
    void indexTree(Poco::JSON::Object::Ptr entry, const std::string& parentPath);

    // How long one path lookup (a tree read to fill the name cache, then a walk down the path)
    // may hold its caller, a rule firing or a subscription: as long as one tree request.
    static constexpr std::chrono::milliseconds kPathLookupBudget = kTreeFetchDeadline;

private:
    std::shared_ptr<EmberPlusSubscription> ensureSubscription();
    // Resolves "/Ember+/..." to the relative name path and its numeric path: from the tree's
    // path cache, else by one lookup on the device (see lookUp). One lookup per node at a time:
    // a caller that comes while one runs waits for its end (at most one lookup budget, and no
    // longer than a disconnect) and then looks again, so the cache that lookup filled answers it.
    // What a lookup did not find is remembered (EmberLookupMemory), so asking again fails at once.
    // NotFound: the device says the path is not there. Unanswered: the device did not answer the
    // lookup in time (or the node stopped it), so the path may well be there. Busy: another lookup
    // held the turn too long, or there was no place to wait. `why` tells the reason (empty for a
    // path the whole tree lacks). `caller` ("set", "subscribe") names the caller in the line that
    // tells it waits.
    enum class Resolve { Bad, NotFound, Unanswered, Busy, Found };
    // What the lookup memory says of the path, when it answers for it: a device that did not
    // answer is asked again by the paced retry of an owed subscribe (SubscribeRefusal::retrying).
    std::optional<Resolve> remembered(const std::string& rel, std::string& why);
    Resolve resolve(const char* caller, const std::string& path, std::string& rel,
                    std::vector<int32_t>& numericPath, std::string* type, std::string& why);
    // With the lookup turn held: the path when the lookup that held the turn before found it,
    // else fills an empty name cache from a tree read, then looks for a path the tree could not
    // hold on the device; all within the deadline.
    Resolve lookUp(const std::string& rel, std::vector<int32_t>& numericPath, std::string* type,
                   const ExchangeDeadline& deadline, std::string& why);
    // Reads the tree to fill the name cache; a tree read under way (a tree request) is waited
    // for and its cache used. Found when the cache is filled, Busy when another read still runs
    // at the deadline, NotFound when the read failed.
    Resolve ensureNameCache(const ExchangeDeadline& deadline, std::string& why);
    // A path the last tree could not hold (that tree was cut, or the path lies below the levels
    // a tree reads), looked for on the device (EmberPathWalk) and cached when found.
    Resolve walkToPath(const std::string& rel, std::vector<int32_t>& numericPath, std::string* type,
                       const ExchangeDeadline& deadline, std::string& why);
    void onLinkChange(bool up, const std::string& reason);
    struct TreeReadOutcome {
        std::string failure; // why the read failed; "" when the provider answered
        bool stopped = false; // a stop ended it
    };
    // One tree request with its conversion and the name-cache rebuild; never throws.
    Poco::JSON::Array::Ptr readTree(const EmberTreeLimits& limits, TreeReadOutcome* outcome);
    EmberTreeLimits currentTreeLimits();
    // The tree limits cut to what is left of a lookup's deadline (throws once it has passed).
    EmberTreeLimits limitsWithin(const ExchangeDeadline& deadline);

    // One tree read per node; others get the last tree at once. Held by pointer so that the
    // destructor can let the kept tree go before it hands free memory back.
    std::unique_ptr<TreeReadGate> treeGate_ = std::make_unique<TreeReadGate>();
    DeviceExchanges::Group exchanges_;  // ends this node's device exchanges at disconnect
    std::mutex treeFetchMutex; // guards treeLimits, treeCutReported and treeUnanswered
    EmberTreeLimits treeLimits;
    bool treeCutReported = false;  // the last tree was cut
    bool treeUnanswered = false;   // a node of the last tree did not answer its directory request

    std::mutex lookupMutex_; // guards the next four
    std::condition_variable lookupEnded_;
    bool lookingUp_ = false;   // a path lookup is under way
    uint64_t lookupEnds_ = 0;  // lookups ended: a waiter sees its lookup end though the next took the turn
    uint64_t lookupStops_ = 0; // raised by disconnect: the waits for a lookup end
    EmberLookupMemory lookupMemory_;
    std::mutex cacheMutex;
    std::unordered_map<std::string, std::vector<int32_t>> pathCache;
    std::unordered_map<std::string, std::string> typeCache;
    std::mutex subscriptionMutex;
    std::shared_ptr<EmberPlusSubscription> subscription;
    std::map<std::string, std::vector<int32_t>> subscribedPaths;
};

} // namespace tvq::nodes
