#include "automation/DestinationNode.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

namespace tvq {

bool splitNodeAddress(const std::string& destination, std::string& id, std::string& path) {
    constexpr std::size_t kIdStart = 7;  // after "node://"
    if (destination.rfind("node://", 0) != 0) return false;
    const auto slash = destination.find('/', kIdStart);
    if (slash == std::string::npos || slash == kIdStart) return false;
    id.assign(destination, kIdStart, slash - kIdStart);
    path.assign(destination, slash);
    return true;
}

DestinationNode findDestinationNode(const NodeManager& nodes, const std::string& destination) {
    DestinationNode found;
    if (destination.rfind("node://", 0) == 0) {
        std::string nodeId;
        if (!splitNodeAddress(destination, nodeId, found.path)) {
            found.error = "node:// needs <id>/<path>";
            return found;
        }
        found.node = nodes.getNode(nodeId);
        if (!found.node) found.error = "no node with id " + nodeId;
        return found;
    }
    try {
        const Poco::URI uri(destination);
        // Poco supplies the well-known port of a scheme when none is written (80 for http), so 0
        // means none is known.
        if (uri.getScheme().empty() || uri.getHost().empty() || uri.getPort() == 0 || uri.getPath().empty()) {
            found.error = "incomplete URL";
            return found;
        }
        found.path = uri.getPath();
        found.node = nodes.findByEndpoint(uri.getScheme(), uri.getHost(), uri.getPort());
        if (!found.node) found.error = "no matching node";
    } catch (const Poco::Exception& e) {
        found.error = e.displayText();
    } catch (...) {
        found.error = "URI parse";
    }
    return found;
}

bool kindTakesRuleWrites(const std::string& type) { return type != "mqtt"; }

} // namespace tvq
