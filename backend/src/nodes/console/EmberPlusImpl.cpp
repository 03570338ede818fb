#include "nodes/console/EmberPlusImpl.h"

#include "core/FreeMemory.h"
#include "core/PrintablePreview.h"
#include "nodes/common/SplitPath.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/console/EmberConnect.h"
#include "nodes/console/EmberPathWalk.h"
#include "nodes/console/EmberPlusFetch.h"
#include "nodes/console/EmberTreeJson.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>

#include <optional>

namespace tvq::nodes {

namespace {

// Written once at start-up before any node works, only read afterwards.
std::string& mfOnKeyName() {
    static std::string name = "MF3";
    return name;
}

std::string& mfPflKeyName() {
    static std::string name = "MF4";
    return name;
}

bool isFalsyKeyValue(const std::string& value) {
    const std::string v = normalizeKeyName(value);
    return v.empty() || v == "0" || v == "false" || v == "off" || v == "no";
}

} // namespace

EmberPlusImpl::EmberPlusImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

EmberPlusImpl::~EmberPlusImpl() {
    EmberPlusImpl::disconnect();
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        pathCache.clear();
        typeCache.clear();
    }
    releaseFreeMemory();  // a big device's name cache and last tree go back to the system
}

const NodeTypeInfo& EmberPlusImpl::typeInfo() {
    static const NodeTypeInfo info{"ember-plus", "Ember+",
                                   "Ember+ consumer (libember + libs101 over TCP)",
                                   9000, Tcp, InOut};
    return info;
}

void EmberPlusImpl::setMfKeyNames(const std::string& onName, const std::string& pflName) {
    if (!onName.empty()) mfOnKeyName() = onName;
    if (!pflName.empty()) mfPflKeyName() = pflName;
}

std::string EmberPlusImpl::type() const { return typeInfo().type; }
std::string EmberPlusImpl::displayName() const { return typeInfo().displayName; }
NodeTransport EmberPlusImpl::transport() const { return typeInfo().transport; }
NodeDirection EmberPlusImpl::direction() const { return typeInfo().direction; }

bool EmberPlusImpl::connect() {
    setState(Connecting);
    try {
        probeEmberProvider(host(), port());
    } catch (const Poco::Exception& e) {
        logger().warning("Ember+ connect failed: " + e.displayText());
        setState(Failed);
        return false;
    } catch (const std::exception& e) {
        logger().warning(std::string("Ember+ connect failed (std): ") + e.what());
        setState(Failed);
        return false;
    } catch (...) {
        setState(Failed);
        return false;
    }
    setState(Connected);
    try {
        logger().information("Ember+ connected: " + host() + ":" + std::to_string(port()));
    } catch (...) {
    }
    return true;
}

void EmberPlusImpl::disconnect() {
    std::shared_ptr<EmberPlusSubscription> stopped;
    {
        std::lock_guard<std::mutex> lock(subscriptionMutex);
        stopped = std::move(subscription);
        subscription.reset();
        subscribedPaths.clear();
    }
    // Stopped outside the lock: the worker may be reporting a link change into this node.
    if (stopped) {
        try {
            stopped->stop();
        } catch (...) {
        }
    }
    StubNode::disconnect();
}

// The live connection is the node's link to its provider once it exists, so the state
// follows it both ways: a lost link fails a connected node, a link that is back reconnects a
// failed one (without waiting for a retry of the registry, which may be switched off). A
// node that is disconnected or still probing keeps the state it has.
void EmberPlusImpl::onLinkChange(bool up, const std::string& reason) {
    const std::string address = host() + ":" + std::to_string(port());
    if (up) {
        if (state() != Failed) return;
        setState(Connected);
        logger().information("Ember+ connected: " + address);
        return;
    }
    if (state() != Connected) return;
    logger().warning("Ember+ provider " + address + " lost: " + reason);
    setState(Failed);
}

Poco::JSON::Array::Ptr EmberPlusImpl::fetchTree(const std::string& host, uint16_t port, int depth, int timeoutSeconds,
                                                Poco::Logger* logger, const EmberTreeLimits& limits,
                                                std::string* cutReason) {
    TreeFetchBudget budget(limits);
    FetchConnection connection(host, port, budget);
    Poco::JSON::Array::Ptr entries = connection.getDirectory({}, timeoutSeconds);
    if (logger) logger->information("Ember+ fetchTree: root has " + std::to_string(entries->size()) + " children");
    if (depth > 0) {
        for (std::size_t i = 0; i < entries->size() && !budget.isCut(); ++i)
            expand(connection, entries->getObject(static_cast<unsigned>(i)), depth, logger);
    }
    if (cutReason) *cutReason = budget.cutReason();
    return entries;
}

void EmberPlusImpl::expand(FetchConnection& connection, Poco::JSON::Object::Ptr entry, int depth, Poco::Logger* logger) {
    if (!entry || depth <= 0 || entry->optValue<std::string>("type", "") != "node") return;
    if (connection.budget().isCut() || connection.budget().expired()) return;
    const std::string path = entry->optValue<std::string>("path", "");
    const std::vector<int32_t> numericPath = parseNumericPath(path);
    if (numericPath.empty()) return;
    Poco::JSON::Array::Ptr result;
    try {
        result = connection.getDirectory(numericPath, kDirectoryReplySeconds);
    } catch (const Poco::Exception& e) {
        if (logger) logger->warning("Ember+ expand " + path + " failed: " + e.displayText());
        return;
    } catch (...) {
        return;
    }
    if (logger) logger->information("Ember+ expand " + path + ": got " + std::to_string(result->size()) + " top-level results");
    if (result->size() == 0) return;
    Poco::JSON::Array::Ptr children = directoryChildren(result, path);
    entry->set("children", children);
    for (std::size_t i = 0; i < children->size() && !connection.budget().isCut(); ++i) {
        try {
            expand(connection, children->getObject(static_cast<unsigned>(i)), depth - 1, logger);
        } catch (const Poco::Exception& e) {
            if (logger) logger->warning("Ember+ expand child of " + path + " failed: " + e.displayText());
        } catch (...) {
        }
    }
}

void EmberPlusImpl::setTreeLimits(const EmberTreeLimits& limits) {
    std::lock_guard<std::mutex> lock(treeFetchMutex);
    treeLimits = limits;
}

std::size_t EmberPlusImpl::treeCallersWaiting() {
    std::shared_ptr<SharedTreeFetch> fetch;
    {
        std::lock_guard<std::mutex> lock(treeFetchMutex);
        fetch = treeFetch;
    }
    if (!fetch) return 0;
    std::lock_guard<std::mutex> lock(fetch->mutex);
    return fetch->waiting;
}

// One tree request per node at a time: a caller that arrives while one runs waits for it and
// gets the same result, so a burst of tree requests costs one walk of the device.
Poco::JSON::Array::Ptr EmberPlusImpl::tree() {
    std::shared_ptr<SharedTreeFetch> fetch;
    bool mine = false;
    {
        std::lock_guard<std::mutex> lock(treeFetchMutex);
        if (!treeFetch) {
            treeFetch = std::make_shared<SharedTreeFetch>();
            mine = true;
        }
        fetch = treeFetch;
    }
    if (!mine) {
        std::unique_lock<std::mutex> lock(fetch->mutex);
        ++fetch->waiting;
        fetch->done.wait(lock, [&] { return fetch->finished; });
        --fetch->waiting;
        return fetch->result;
    }
    // What an earlier tree left in the allocator's arenas goes back to the system first, and
    // what decoding this one took goes back after it.
    releaseFreeMemory();
    Poco::JSON::Array::Ptr result;
    try {
        result = readTree();
    } catch (...) {
        result = new Poco::JSON::Array;  // waiters must get an answer whatever happened
    }
    releaseFreeMemory();
    {
        std::lock_guard<std::mutex> lock(treeFetchMutex);
        treeFetch.reset();
    }
    {
        std::lock_guard<std::mutex> lock(fetch->mutex);
        fetch->result = result;
        fetch->finished = true;
    }
    fetch->done.notify_all();
    return result;
}

Poco::JSON::Array::Ptr EmberPlusImpl::readTree() {
    Poco::JSON::Array::Ptr result = new Poco::JSON::Array;
    EmberTreeLimits limits;
    {
        std::lock_guard<std::mutex> lock(treeFetchMutex);
        limits = treeLimits;
    }
    try {
        Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
        std::string cut;
        Poco::JSON::Array::Ptr entries = fetchTree(host(), port(), kTreeDepth, 12, &logger(), limits, &cut);
        for (std::size_t i = 0; i < entries->size(); ++i)
            if (entries->isObject(static_cast<unsigned>(i))) children->add(entries->getObject(static_cast<unsigned>(i)));
        if (children->size() == 0) {
            Poco::JSON::Object::Ptr info = new Poco::JSON::Object;
            info->set("name", "(no children — provider may need GetDirectory expansion)");
            info->set("type", "info");
            children->add(info);
        }
        bool warn = false;
        {
            std::lock_guard<std::mutex> lock(treeFetchMutex);
            warn = !cut.empty() && !treeCutReported;
            treeCutReported = !cut.empty();
        }
        if (warn)
            logger().warning("Ember+ tree of " + host() + ":" + std::to_string(port()) + " cut: " + cut +
                             " (limit of one tree request)");
        if (!cut.empty()) {
            Poco::JSON::Object::Ptr info = new Poco::JSON::Object;
            info->set("name", "(tree cut: " + cut + ")");
            info->set("type", "info");
            children->add(info);
        }
        result = deviceTree("Ember+", children);
        std::lock_guard<std::mutex> lock(cacheMutex);
        pathCache.clear();
        typeCache.clear();
        for (std::size_t i = 0; i < children->size(); ++i)
            if (children->isObject(static_cast<unsigned>(i))) indexTree(children->getObject(static_cast<unsigned>(i)), "");
    } catch (const Poco::Exception& e) {
        logger().warning("Ember+ getTree failed: " + e.displayText());
        addErrorLeaf(result, "Connection error: " + e.displayText());
    } catch (const std::exception& e) {
        addErrorLeaf(result, std::string("Connection error: ") + e.what());
    } catch (...) {
        addErrorLeaf(result, "Unknown connection error");
    }
    return result;
}

void EmberPlusImpl::indexTree(Poco::JSON::Object::Ptr entry, const std::string& parentPath) {
    if (!entry || !entry->has("name")) return;
    std::string name;
    try {
        name = entry->get("name").convert<std::string>();
    } catch (...) {
        return;
    }
    const std::string path = parentPath + "/" + nameSegment(name);
    try {
        if (entry->has("path")) {
            const std::vector<int32_t> numeric = parseNumericPath(entry->get("path").convert<std::string>());
            if (!numeric.empty()) {
                pathCache[path] = numeric;
                if (entry->has("type")) typeCache[path] = entry->get("type").convert<std::string>();
            }
        }
    } catch (...) {
    }
    try {
        if (isMfKeyPath(path)) {
            const std::vector<std::string> segments = splitPath(path);
            const std::string keyName = normalizeKeyName(segments[segments.size() - 2]);
            if (keyName == normalizeKeyName(mfOnKeyName())) entry->set("role", "on");
            else if (keyName == normalizeKeyName(mfPflKeyName())) entry->set("role", "pfl");
        }
    } catch (...) {
    }
    try {
        Poco::JSON::Array::Ptr children = entry->getArray("children");
        if (!children) return;
        for (std::size_t i = 0; i < children->size(); ++i) {
            Poco::JSON::Object::Ptr child = children->getObject(static_cast<unsigned>(i));
            if (child) indexTree(child, path);
        }
    } catch (...) {
    }
}

bool EmberPlusImpl::lookupCachedPath(const std::string& namePath, std::vector<int32_t>& numericPath, std::string* type) {
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto it = pathCache.find(namePath);
    if (it == pathCache.end()) return false;
    numericPath = it->second;
    if (type) {
        auto t = typeCache.find(namePath);
        if (t != typeCache.end()) *type = t->second;
    }
    return true;
}

void EmberPlusImpl::ensureNameCache() {
    std::lock_guard<std::mutex> walk(treeWalkMutex);
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        if (!pathCache.empty()) return;
    }
    logger().information("Ember+ name-cache leer → Tree-Walk fuer " + host() + ":" + std::to_string(port()));
    try {
        tree();
    } catch (const Poco::Exception& e) {
        logger().warning("Ember+ name-cache walk failed: " + e.displayText());
        return;
    } catch (...) {
        return;
    }
    std::size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        count = pathCache.size();
    }
    logger().information("Ember+ name-cache: " + std::to_string(count) + " Pfade");
}

EmberPlusImpl::Resolve EmberPlusImpl::resolve(const std::string& path, std::string& rel,
                                              std::vector<int32_t>& numericPath, std::string* type) {
    rel = stripEmberPrefix(path);
    if (rel.empty()) return Resolve::Bad;
    if (lookupCachedPath(rel, numericPath, type)) return Resolve::Found;
    ensureNameCache();
    if (lookupCachedPath(rel, numericPath, type)) return Resolve::Found;
    return walkToPath(rel, numericPath, type) ? Resolve::Found : Resolve::NotFound;
}

bool EmberPlusImpl::walkToPath(const std::string& rel, std::vector<int32_t>& numericPath, std::string* type) {
    EmberTreeLimits limits;
    bool treeCut = false;
    {
        std::lock_guard<std::mutex> lock(treeFetchMutex);
        limits = treeLimits;
        treeCut = treeCutReported;
    }
    // A whole tree that holds the path's depth answers for the device: the path is not there.
    if (!treeCut && splitPath(rel).size() <= static_cast<std::size_t>(kTreeDepth) + 1) return false;
    std::lock_guard<std::mutex> walk(treeWalkMutex);
    if (lookupCachedPath(rel, numericPath, type)) return true; // found by a walk just before
    std::optional<EmberPathEntry> found;
    try {
        found = walkToEmberPath(host(), port(), rel, limits);
    } catch (const Poco::Exception& e) {
        logger().warning("Ember+ walk to '" + rel + "' failed: " + e.displayText());
        return false;
    } catch (...) {
        return false;
    }
    if (!found) return false;
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        pathCache[rel] = found->numericPath;
        typeCache[rel] = found->type;
    }
    numericPath = std::move(found->numericPath);
    if (type) *type = found->type;
    return true;
}

std::shared_ptr<EmberPlusSubscription> EmberPlusImpl::ensureSubscription() {
    if (!subscription) {
        auto created = std::make_shared<EmberPlusSubscription>(
            id_, host(), port(), &logger(), [this](bool up, const std::string& reason) { onLinkChange(up, reason); });
        created->start();
        subscription = created;
    }
    return subscription;
}

bool EmberPlusImpl::set(const std::string& path, const std::string& value) {
    std::string rel;
    std::vector<int32_t> numericPath;
    std::string typeText;
    switch (resolve(path, rel, numericPath, &typeText)) {
    case Resolve::Bad:
        logger().warning("Ember+ set: bad path '" + path + "'");
        return false;
    case Resolve::NotFound:
        logger().warning("Ember+ set: '" + rel + "' not found on device");
        return false;
    case Resolve::Found:
        break;
    }
    std::shared_ptr<EmberPlusSubscription> live;
    {
        std::lock_guard<std::mutex> lock(subscriptionMutex);
        live = ensureSubscription();
    }
    if (!live) return false;
    const std::string preview = printablePreview(value, 200, true);
    if (isMfKeyPath(rel)) {
        if (isFalsyKeyValue(value)) {
            logger().information("Ember+ MF key " + rel + ": value '" + preview + "' is falsy - not pressing");
            return true;
        }
        const bool down = live->sendSet(numericPath, "boolean", "true");
        const bool up = live->sendSet(numericPath, "boolean", "false");
        logger().information("Ember+ MF key press: " + rel + (down && up ? "" : " (FAILED)"));
        return down && up;
    }
    const bool ok = live->sendSet(numericPath, typeText, value);
    logger().information("Ember+ set: " + rel + " (" + typeText + ") = " + preview);
    return ok;
}

bool EmberPlusImpl::subscribe(const std::string& path, ValueCallback callback) {
    std::string rel;
    std::vector<int32_t> numericPath;
    switch (resolve(path, rel, numericPath, nullptr)) {
    case Resolve::Bad:
        logger().warning("Ember+ subscribe: bad path '" + path + "'");
        return false;
    case Resolve::NotFound:
        logger().warning("Ember+ subscribe: '" + rel + "' not found on device");
        return false;
    case Resolve::Found:
        break;
    }
    std::shared_ptr<EmberPlusSubscription> live;
    {
        std::lock_guard<std::mutex> lock(subscriptionMutex);
        subscribedPaths[path] = numericPath;
        live = ensureSubscription();
    }
    if (!live) return false;
    live->subscribe(numericPath, path, std::move(callback));
    logger().information("Ember+ subscribe: " + rel);
    return true;
}

bool EmberPlusImpl::unsubscribe(const std::string& path) {
    std::vector<int32_t> numericPath;
    std::shared_ptr<EmberPlusSubscription> live;
    {
        std::lock_guard<std::mutex> lock(subscriptionMutex);
        auto it = subscribedPaths.find(path);
        if (it == subscribedPaths.end()) return false;
        numericPath = it->second;
        subscribedPaths.erase(it);
        live = subscription;
    }
    return live ? live->unsubscribe(numericPath) : false;
}

} // namespace tvq::nodes
