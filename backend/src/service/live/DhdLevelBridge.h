#pragma once
#include <memory>
#include <string>

namespace tvq {

class NodeManager;
class WsRegistry;

// Carries a DHD node's level meters to the browsers that subscribed its id: one level
// listener per node instance turns each level text into
// {"type":"tolvareen.dhd.levels","nodeId":"<id>","payload":<level>} for the topic <id>.
// However many browsers come and go, a node instance gets one listener.

// True when the node is a DHD node and now carries (or already carried) the listener.
bool attachDhdBridge(NodeManager& nodes, const std::shared_ptr<WsRegistry>& registry, const std::string& nodeId);

// Once per process: follows node events, so that a replaced DHD node keeps feeding its
// browsers and a removed one is forgotten (a node created again under its id feeds browsers
// once one subscribes again).
void installDhdBridgeHook(const std::shared_ptr<NodeManager>& nodes, const std::shared_ptr<WsRegistry>& registry);

} // namespace tvq
