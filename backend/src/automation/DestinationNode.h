#pragma once
#include "core/NodeManager.h"

#include <string>

namespace tvq {

// The node a rule's destination names and the path written there: "node://<id>/<path>" names a
// node by its id, "<scheme>://<host>:<port>/<path>" by its transport, host and port. Without such
// a node, `node` is empty and `error` says why ("incomplete URL", "no node with id …").
struct DestinationNode {
    NodeManager::NodePtr node;
    std::string path;
    std::string error;
};

DestinationNode findDestinationNode(const NodeManager& nodes, const std::string& destination);

// "node://<id>/<path>": false when the id is missing or empty.
bool splitNodeAddress(const std::string& destination, std::string& id, std::string& path);

// Kinds whose nodes take no rule writes at all (an MQTT node publishes nothing): a rule that
// writes to one of them fails every firing, so the service refuses such a destination.
bool kindTakesRuleWrites(const std::string& type);

} // namespace tvq
