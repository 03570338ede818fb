/*
 * Passes the level texts of DHD nodes on to the registry topic named after the node's id. A
 * process-wide map remembers which node instance already has its listener, so attaching again is
 * harmless. The event hook uses the same map to attach a replacement instance and to forget
 * removed nodes.
 */
#include "service/live/DhdLevelBridge.h"

#include "core/NodeManager.h"
#include "nodes/console/DhdControlImpl.h"
#include "service/live/WsRegistry.h"

#include <mutex>
#include <unordered_map>

namespace tvq {

namespace {

struct BridgeState {
    std::mutex mutex;
    // Weak, so that the map does not keep a removed or replaced node alive.
    std::unordered_map<std::string, std::weak_ptr<nodes::DhdControlImpl>> bridged;
    std::once_flag hookOnce;
};

BridgeState& bridgeState() {
    static BridgeState state;
    return state;
}

} // namespace

bool attachDhdBridge(NodeManager& nodes, const std::shared_ptr<WsRegistry>& registry, const std::string& nodeId) {
    std::shared_ptr<INode> node;
    try {
        node = nodes.getNode(nodeId);
    } catch (...) {
        return false;
    }
    const auto dhd = std::dynamic_pointer_cast<nodes::DhdControlImpl>(node);
    if (!dhd) return false;
    BridgeState& state = bridgeState();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        auto& entry = state.bridged[nodeId];
        // An expired entry locks to null and never equals the new node. The entry is written under
        // the same lock, before the listener is added, so of two callers at once only one adds it.
        if (entry.lock() == dhd) return true;
        entry = dhd;
    }
    // The level text is a JSON object built by the node and the id a UUID: the message is
    // put together as text, with no re-encoding on the level thread.
    const std::string head = R"({"type":"tolvareen.dhd.levels","nodeId":")" + nodeId + R"(","payload":)";
    dhd->addLevelListener([registry, nodeId, head](const std::string& level) {
        try {
            std::string message;
            message.reserve(head.size() + level.size() + 1);
            message.append(head).append(level).push_back('}');
            registry->sendToTopic(nodeId, message);
        } catch (...) {
        }
    });
    return true;
}

void installDhdBridgeHook(const std::shared_ptr<NodeManager>& nodes, const std::shared_ptr<WsRegistry>& registry) {
    BridgeState& state = bridgeState();
    std::call_once(state.hookOnce, [&] {
        // Weak because the manager holds this listener: a shared pointer would keep the manager
        // alive through itself.
        std::weak_ptr<NodeManager> weakNodes = nodes;
        nodes->addListener([weakNodes, registry](NodeEvent event, const std::string& id) {
            BridgeState& bridge = bridgeState();
            if (event == NodeEvent::Removed) {
                std::lock_guard<std::mutex> lock(bridge.mutex);
                bridge.bridged.erase(id);
                return;
            }
            if (event != NodeEvent::Replaced) return;
            {
                // Released before attachDhdBridge, which locks the same non-recursive mutex.
                std::lock_guard<std::mutex> lock(bridge.mutex);
                if (bridge.bridged.find(id) == bridge.bridged.end()) return;
            }
            const auto manager = weakNodes.lock();
            if (!manager) return;
            if (!attachDhdBridge(*manager, registry, id)) {
                std::lock_guard<std::mutex> lock(bridge.mutex);
                bridge.bridged.erase(id);
            }
        });
    });
}

} // namespace tvq
