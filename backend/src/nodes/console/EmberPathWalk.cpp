/*
 * Turns a path of names into the numeric path the device uses, one directory level at a time. Each
 * level's reply is searched for the next name, and the numeric path of the entry found says which
 * directory to request next. All levels share one connection and one budget.
 */
#include "nodes/console/EmberPathWalk.h"

#include "nodes/common/SplitPath.h"
#include "nodes/console/EmberPlusFetch.h"
#include "nodes/console/EmberTreeJson.h"

namespace tvq::nodes {

namespace {

// The entry among `entries` whose name reads as `segment` in a path.
Poco::JSON::Object::Ptr entryNamed(const Poco::JSON::Array::Ptr& entries, const std::string& segment) {
    // A null list counts as empty. If two entries read as the same segment, the first one wins.
    for (std::size_t i = 0; entries && i < entries->size(); ++i) {
        Poco::JSON::Object::Ptr entry = entries->getObject(static_cast<unsigned>(i));
        if (!entry || !entry->has("name")) continue;
        // A name that cannot be converted to text only rules out its own entry.
        try {
            if (nameSegment(entry->get("name").convert<std::string>()) == segment) return entry;
        } catch (...) {
        }
    }
    return nullptr;
}

} // namespace

std::optional<EmberPathEntry> walkToEmberPath(const std::string& host, uint16_t port, const std::string& namePath,
                                              const EmberTreeLimits& limits, DeviceExchanges::Group* stop) {
    const std::vector<std::string> segments = splitPath(namePath);
    // Checked before the connection is made, so such a path costs the device nothing.
    if (segments.empty() || segments.size() > kMaxPathWalkLevels) return std::nullopt;
    // Declared before the connection that uses it, so it is destroyed after it.
    TreeFetchBudget budget(limits);
    FetchConnection connection(host, port, budget, stop);
    std::vector<int32_t> node; // whose directory is read next; empty: the root
    for (std::size_t level = 0; level < segments.size(); ++level) {
        const Poco::JSON::Array::Ptr reply = connection.getDirectory(node, kDirectoryReplySeconds);
        // For "/Channel-1/Gain" the root reply is itself the list holding Channel-1; the reply for
        // Channel-1 has to be unwrapped to reach the entries below it.
        const Poco::JSON::Array::Ptr entries = node.empty() ? reply : directoryChildren(reply, formatTreePath(node));
        const Poco::JSON::Object::Ptr entry = entryNamed(entries, segments[level]);
        if (!entry) return std::nullopt;
        EmberPathEntry found{parseNumericPath(entry->optValue<std::string>("path", "")),
                             entry->optValue<std::string>("type", "")};
        // An empty numeric path means the root, so going on with it would read the root again.
        if (found.numericPath.empty()) return std::nullopt;
        if (level + 1 == segments.size()) return found;
        // The last segment may be of any type, but only a node can have a further level below it.
        if (found.type != "node") return std::nullopt;
        node = std::move(found.numericPath);
    }
    return std::nullopt;
}

} // namespace tvq::nodes
