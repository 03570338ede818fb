#pragma once
#include "core/StubNode.h"
#include "nodes/console/EmberPlusSubscription.h"
#include "nodes/console/EmberTreeLimits.h"

#include <Poco/JSON/Object.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tvq::nodes {

class FetchConnection;

// Ember+ consumer of a device's parameter tree over TCP (S101 framing, Glow in BER).
// The tree is read on short request connections; values and writes travel on one live
// subscription connection, created on the first set or subscribe. Paths are "/Ember+"
// followed by the names shown in the tree, mapped to numeric Ember+ paths by the path cache.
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
    // early, "" when none did.
    static Poco::JSON::Array::Ptr fetchTree(const std::string& host, uint16_t port, int depth, int timeoutSeconds,
                                            Poco::Logger* logger, const EmberTreeLimits& limits = {},
                                            std::string* cutReason = nullptr);
    static void expand(FetchConnection& connection, Poco::JSON::Object::Ptr entry, int depth, Poco::Logger* logger);
    // The limits of this node's tree requests (the defaults unless changed here).
    void setTreeLimits(const EmberTreeLimits& limits);
    // Callers waiting for the tree request in progress.
    std::size_t treeCallersWaiting();

    bool lookupCachedPath(const std::string& namePath, std::vector<int32_t>& numericPath, std::string* type);
    void ensureNameCache();
    // Fills the path caches from one tree entry and its descendants; cacheMutex is held.
    void indexTree(Poco::JSON::Object::Ptr entry, const std::string& parentPath);

private:
    std::shared_ptr<EmberPlusSubscription> ensureSubscription();
    // Resolves "/Ember+/..." to the relative name path and its numeric path: from the tree's
    // path cache, else, when the tree could not hold it, by walking the device down the path.
    enum class Resolve { Bad, NotFound, Found };
    Resolve resolve(const std::string& path, std::string& rel, std::vector<int32_t>& numericPath, std::string* type);
    // A path the last tree could not hold (that tree was cut, or the path lies below the levels
    // a tree reads), looked for on the device (EmberPathWalk) and cached when found.
    bool walkToPath(const std::string& rel, std::vector<int32_t>& numericPath, std::string* type);
    void onLinkChange(bool up, const std::string& reason);
    // One tree request with its conversion and the name-cache rebuild; never throws.
    Poco::JSON::Array::Ptr readTree();

    // The tree request in progress: callers arriving meanwhile wait for its result.
    struct SharedTreeFetch {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::size_t waiting = 0;
        Poco::JSON::Array::Ptr result;
    };
    std::mutex treeFetchMutex;
    std::shared_ptr<SharedTreeFetch> treeFetch;
    EmberTreeLimits treeLimits;
    bool treeCutReported = false;  // the last tree was cut; guarded by treeFetchMutex

    std::mutex treeWalkMutex; // one name-cache walk or path walk at a time
    std::mutex cacheMutex;
    std::unordered_map<std::string, std::vector<int32_t>> pathCache;
    std::unordered_map<std::string, std::string> typeCache;
    std::mutex subscriptionMutex;
    std::shared_ptr<EmberPlusSubscription> subscription;
    std::map<std::string, std::vector<int32_t>> subscribedPaths;
};

} // namespace tvq::nodes
