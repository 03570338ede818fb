#include "nodes/console/EmberPlusImpl.h"

#include "core/FreeMemory.h"
#include "core/PrintablePreview.h"
#include "core/SubscribeRefusal.h"
#include "nodes/common/SplitPath.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/console/EmberConnect.h"
#include "nodes/console/EmberPathWalk.h"
#include "nodes/console/EmberPlusFetch.h"
#include "nodes/console/EmberTreeJson.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>

#include <algorithm>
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
    treeGate_.reset();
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
    lookupMemory_.forget(); // the device answers again: what it lacked before may be there now
    try {
        logger().information("Ember+ connected: " + host() + ":" + std::to_string(port()));
    } catch (...) {
    }
    return true;
}

void EmberPlusImpl::disconnect() {
    // Callers waiting for a lookup stop waiting; tree reads and path lookups waiting on the
    // device end now, whoever made them.
    {
        std::lock_guard<std::mutex> lock(lookupMutex_);
        ++lookupStops_;
    }
    lookupEnded_.notify_all();
    exchanges_.stopAll();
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
        lookupMemory_.forget();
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
                                                std::string* cutReason, DeviceExchanges::Group* stop) {
    TreeFetchBudget budget(limits);
    FetchConnection connection(host, port, budget, stop);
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
    } catch (const ExchangeStoppedException&) {
        throw; // the whole request ends
    } catch (const Poco::Exception& e) {
        // The request's own limit is told once for the whole tree; any other failure is shown
        // where it happened, so an unanswered node does not look like an empty one.
        if (connection.budget().isCut()) return;
        if (logger) logger->warning("Ember+ expand " + path + " failed: " + e.displayText());
        Poco::JSON::Array::Ptr children = entry->getArray("children");
        if (!children) {
            children = new Poco::JSON::Array;
            entry->set("children", children);
        }
        addErrorLeaf(children, e.displayText());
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
        } catch (const ExchangeStoppedException&) {
            throw;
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

EmberTreeLimits EmberPlusImpl::currentTreeLimits() {
    std::lock_guard<std::mutex> lock(treeFetchMutex);
    return treeLimits;
}

EmberTreeLimits EmberPlusImpl::limitsWithin(const ExchangeDeadline& deadline) {
    EmberTreeLimits limits = currentTreeLimits();
    const auto left = std::chrono::milliseconds(deadline.left().totalMilliseconds());
    limits.deadline = std::min(limits.deadline, left);
    return limits;
}

namespace {

// Whether a node of the tree holds the error leaf of a directory request it did not answer.
bool holdsErrorLeaf(const Poco::JSON::Array::Ptr& entries) {
    if (!entries) return false;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        Poco::JSON::Object::Ptr entry = entries->getObject(static_cast<unsigned>(i));
        if (!entry) continue;
        if (entry->optValue<std::string>("type", "") == "error") return true;
        if (holdsErrorLeaf(entry->getArray("children"))) return true;
    }
    return false;
}

Poco::JSON::Array::Ptr busyTree() {
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addErrorLeaf(children, "(the provider is being read \xE2\x80\x94 no earlier answer yet)");
    return deviceTree("Ember+", children);
}

} // namespace

// One tree read per node at a time (TreeReadGate): a caller that comes while one runs gets the
// last tree at once, so a slow provider holds one HTTP worker, not one per tree request.
Poco::JSON::Array::Ptr EmberPlusImpl::tree() {
    const EmberTreeLimits limits = currentTreeLimits();
    return treeGate_->read([&] { return readTree(limits, nullptr); }, busyTree);
}

Poco::JSON::Array::Ptr EmberPlusImpl::readTree(const EmberTreeLimits& limits, TreeReadOutcome* outcome) {
    // What an earlier tree left in the allocator's arenas goes back to the system first, and
    // what decoding this one took goes back after it.
    releaseFreeMemory();
    struct ReleaseAfter {
        ~ReleaseAfter() { releaseFreeMemory(); }
    } releaseAfter;
    Poco::JSON::Array::Ptr result = new Poco::JSON::Array;
    std::string failure;
    try {
        Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
        std::string cut;
        Poco::JSON::Array::Ptr entries = fetchTree(host(), port(), kTreeDepth, 12, &logger(), limits, &cut, &exchanges_);
        for (std::size_t i = 0; i < entries->size(); ++i)
            if (entries->isObject(static_cast<unsigned>(i))) children->add(entries->getObject(static_cast<unsigned>(i)));
        if (children->size() == 0 && cut.empty()) {
            Poco::JSON::Object::Ptr info = new Poco::JSON::Object;
            info->set("name", "(no children — provider may need GetDirectory expansion)");
            info->set("type", "info");
            children->add(info);
        }
        bool warn = false;
        const bool unanswered = holdsErrorLeaf(children);
        {
            std::lock_guard<std::mutex> lock(treeFetchMutex);
            warn = !cut.empty() && !treeCutReported;
            treeCutReported = !cut.empty();
            treeUnanswered = unanswered;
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
        {
            std::lock_guard<std::mutex> lock(cacheMutex);
            pathCache.clear();
            typeCache.clear();
            for (std::size_t i = 0; i < children->size(); ++i)
                if (children->isObject(static_cast<unsigned>(i)))
                    indexTree(children->getObject(static_cast<unsigned>(i)), "");
        }
        // The device's tree may have changed: what lookups did not find is asked for anew.
        lookupMemory_.forget();
    } catch (const ExchangeStoppedException& e) {
        failure = e.displayText();
        if (outcome) outcome->stopped = true;
        addErrorLeaf(result, "Connection error: " + failure);
    } catch (const Poco::Exception& e) {
        failure = e.displayText();
        logger().warning("Ember+ getTree failed: " + failure);
        addErrorLeaf(result, "Connection error: " + failure);
    } catch (const std::exception& e) {
        failure = e.what();
        addErrorLeaf(result, std::string("Connection error: ") + e.what());
    } catch (...) {
        failure = "unknown error";
        addErrorLeaf(result, "Unknown connection error");
    }
    if (outcome) outcome->failure = failure;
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

EmberPlusImpl::Resolve EmberPlusImpl::ensureNameCache(const ExchangeDeadline& deadline, std::string& why) {
    logger().information("Ember+ name-cache leer → Tree-Walk fuer " + host() + ":" + std::to_string(port()));
    for (;;) {
        EmberTreeLimits limits;
        try {
            limits = limitsWithin(deadline);
        } catch (const Poco::Exception& e) {
            why = e.message();
            return Resolve::Unanswered;
        }
        bool readHere = false;
        TreeReadOutcome outcome;
        std::string refused;
        treeGate_->read(
            [&] {
                readHere = true;
                return readTree(limits, &outcome);
            },
            busyTree, &refused);
        // No place to wait in (the stop, a flood of callers): asking again would only spin.
        if (!refused.empty()) {
            why = refused;
            return Resolve::Busy;
        }
        if (readHere) {
            if (!outcome.failure.empty()) {
                logger().warning("Ember+ name-cache walk failed: " + outcome.failure);
                why = outcome.failure;
                if (!outcome.stopped) lookupMemory_.rememberDeviceFailure(outcome.failure);
                return Resolve::Unanswered;
            }
            break;
        }
        // A tree request reads the tree right now and fills the cache as it ends: wait for it.
        if (!treeGate_->waitWhileReading(deadline.end())) {
            why = "the provider's tree is being read";
            return Resolve::Busy;
        }
        bool filled = false;
        {
            std::lock_guard<std::mutex> lock(cacheMutex);
            filled = !pathCache.empty();
        }
        if (filled) break;
        // That read gave nothing to look in (it failed or was stopped): read once more ourselves.
    }
    std::size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        count = pathCache.size();
    }
    logger().information("Ember+ name-cache: " + std::to_string(count) + " Pfade");
    return Resolve::Found;
}

EmberPlusImpl::Resolve EmberPlusImpl::resolve(const char* caller, const std::string& path, std::string& rel,
                                              std::vector<int32_t>& numericPath, std::string* type,
                                              std::string& why) {
    rel = stripEmberPrefix(path);
    if (rel.empty()) return Resolve::Bad;
    // A caller waits for the lookup under way at most one lookup budget: that lookup ends
    // within its own deadline, so only a row of lookups for paths the tree could not hold
    // makes it give up.
    const auto waitUntil = std::chrono::steady_clock::now() + kPathLookupBudget;
    uint64_t stops = 0;
    {
        std::lock_guard<std::mutex> lock(lookupMutex_);
        stops = lookupStops_;
    }
    bool waited = false; // told the log once
    for (;;) {
        if (lookupCachedPath(rel, numericPath, type)) return Resolve::Found;
        if (std::optional<Resolve> known = remembered(rel, why)) return *known;
        std::unique_lock<std::mutex> lock(lookupMutex_);
        if (lookupStops_ != stops) {
            why = ExchangeStoppedException("the node was stopped").displayText();
            return Resolve::Unanswered;
        }
        if (!lookingUp_) {
            lookingUp_ = true;
            break;
        }
        // Another caller's lookup runs: wait for its end, then look in what it left behind.
        if (!waited) {
            waited = true;
            lock.unlock();
            logger().information(std::string("Ember+ ") + caller + ": '" + rel + "' waits for the lookup under way");
            continue;
        }
        const uint64_t ends = lookupEnds_;
        if (!lookupEnded_.wait_until(lock, waitUntil,
                                     [&] { return !lookingUp_ || lookupEnds_ != ends || lookupStops_ != stops; })) {
            why = "another path is being looked up on the device (waited " +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kPathLookupBudget).count()) +
                  " s for its end)";
            return Resolve::Busy;
        }
    }
    // The turn is given back on every way out, and the callers waiting for it are woken.
    struct TurnBack {
        EmberPlusImpl& node;
        ~TurnBack() {
            {
                std::lock_guard<std::mutex> lock(node.lookupMutex_);
                node.lookingUp_ = false;
                ++node.lookupEnds_;
            }
            node.lookupEnded_.notify_all();
        }
    } turnBack{*this};
    return lookUp(rel, numericPath, type, ExchangeDeadline(kPathLookupBudget), why);
}

std::optional<EmberPlusImpl::Resolve> EmberPlusImpl::remembered(const std::string& rel, std::string& why) {
    bool unanswered = false;
    std::optional<std::string> told = lookupMemory_.recall(rel, unanswered);
    if (!told) return std::nullopt;
    // The retry of an owed subscribe is paced by its caller, one at a time per node: it may ask
    // a device that did not answer lately, which a rule firing many times a second may not.
    if (unanswered && SubscribeRefusal::retrying()) return std::nullopt;
    why = *told;
    return unanswered ? Resolve::Unanswered : Resolve::NotFound;
}

EmberPlusImpl::Resolve EmberPlusImpl::lookUp(const std::string& rel, std::vector<int32_t>& numericPath,
                                             std::string* type, const ExchangeDeadline& deadline, std::string& why) {
    // The lookup that just ended may have found the path, or learnt that it is missing.
    if (lookupCachedPath(rel, numericPath, type)) return Resolve::Found;
    if (std::optional<Resolve> known = remembered(rel, why)) return *known;
    bool cacheEmpty = false;
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        cacheEmpty = pathCache.empty();
    }
    if (cacheEmpty) {
        const Resolve filled = ensureNameCache(deadline, why);
        if (filled != Resolve::Found) return filled;
        if (lookupCachedPath(rel, numericPath, type)) return Resolve::Found;
    }
    return walkToPath(rel, numericPath, type, deadline, why);
}

EmberPlusImpl::Resolve EmberPlusImpl::walkToPath(const std::string& rel, std::vector<int32_t>& numericPath,
                                                 std::string* type, const ExchangeDeadline& deadline,
                                                 std::string& why) {
    bool treeCut = false;
    {
        std::lock_guard<std::mutex> lock(treeFetchMutex);
        treeCut = treeCutReported || treeUnanswered;
    }
    // A whole tree that holds the path's depth answers for the device: the path is not there.
    // A tree with a node that did not answer its directory request does not: the path may lie
    // below that node.
    if (!treeCut && splitPath(rel).size() <= static_cast<std::size_t>(kTreeDepth) + 1) return Resolve::NotFound;
    std::optional<EmberPathEntry> found;
    try {
        found = walkToEmberPath(host(), port(), rel, limitsWithin(deadline), &exchanges_);
    } catch (const ExchangeStoppedException& e) {
        why = e.displayText();
        return Resolve::Unanswered;
    } catch (const Poco::Exception& e) {
        // No connection, or no reply in time: the device has not said the path is missing.
        logger().warning("Ember+ walk to '" + rel + "' failed: " + e.displayText());
        why = e.displayText();
        lookupMemory_.rememberUnanswered(rel, why);
        return Resolve::Unanswered;
    } catch (...) {
        why = "unknown error";
        return Resolve::Unanswered;
    }
    if (!found) {
        why = "no entry of that name on the device";
        lookupMemory_.rememberMissing(rel, why);
        return Resolve::NotFound;
    }
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        pathCache[rel] = found->numericPath;
        typeCache[rel] = found->type;
    }
    numericPath = std::move(found->numericPath);
    if (type) *type = found->type;
    return Resolve::Found;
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
    std::string why;
    switch (resolve("set", path, rel, numericPath, &typeText, why)) {
    case Resolve::Bad:
        logger().warning("Ember+ set: bad path '" + path + "'");
        return false;
    case Resolve::NotFound:
    case Resolve::Unanswered:
        logger().warning("Ember+ set: '" + rel + "' not found on device" + (why.empty() ? "" : ": " + why));
        return false;
    case Resolve::Busy:
        logger().warning("Ember+ set: '" + rel + "' not looked up: " + why);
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
    std::string why;
    switch (resolve("subscribe", path, rel, numericPath, nullptr, why)) {
    case Resolve::Bad:
        logger().warning("Ember+ subscribe: bad path '" + path + "'");
        SubscribeRefusal::note("bad path '" + path + "'");
        return false;
    case Resolve::NotFound:
        logger().warning("Ember+ subscribe: '" + rel + "' not found on device" + (why.empty() ? "" : ": " + why));
        SubscribeRefusal::note("'" + rel + "' not found on device" + (why.empty() ? "" : ": " + why));
        return false;
    case Resolve::Unanswered:
    case Resolve::Busy:
        // The device did not tell whether the path is there: the subscribe is owed, not refused.
        logger().warning("Ember+ subscribe: '" + rel + "' not looked up: " + why);
        SubscribeRefusal::noteUnanswered("'" + rel + "' not looked up: " + why);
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
