// Node kinds, the node list, adding, changing and removing nodes, and one node's tree.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/RouteSupport.h"
#include "core/InputChecks.h"
#include "core/NodeManager.h"
#include "core/FreeMemory.h"
#include "service/JsonFields.h"
#include "storage/Database.h"

#include <cstdint>

namespace tvq {

namespace {

// "port" as a 16-bit port, once checkMembers passed it (0 when absent).
uint16_t portFromBody(const Poco::JSON::Object::Ptr& body) {
    return static_cast<uint16_t>(jsonIntOr(body, "port", 0));
}

// The password stored for the node; the browser never sees it, so a change that leaves it
// out keeps it.
std::string storedPassword(Database& db, const std::string& id) {
    for (const NodeRow& row : db.loadNodeRows())
        if (row.id == id) return row.password;
    return {};
}

void addNode(ApiRequest& r) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    const std::string type = jsonStringOr(body, "type", "");
    const std::string name = jsonStringOr(body, "name", "");
    const std::string ip = jsonStringOr(body, "ip", "");
    const std::string password = jsonStringOr(body, "password", "");
    if (type.empty()) return sendError(r.response, 400, "type required");
    if (const std::string bad = checkMembers(body, kNodeRules); !bad.empty())
        return sendError(r.response, 400, bad);
    const uint16_t port = portFromBody(body);

    bool present = false;
    std::string options, error, normalized;
    if (!nodeOptionsFromBody(body, present, options, error)) return sendError(r.response, 400, error);
    NodeManager& nodes = *r.services.nodeManager;
    if (!nodes.validateNodeOptions(type, options, normalized, error))
        return sendError(r.response, 400, error);
    NodeManager::RoomHold room;
    if (const std::string refusal = nodes.holdRoomToAdd(1, room); !refusal.empty())
        return sendError(r.response, 400, refusal);

    const std::string id = nodes.addNewNode(type, name, ip, port, password, normalized);
    if (id.empty()) return sendError(r.response, 400, "addNode failed (unknown type?)");
    if (!persisted(r, r.services.database->saveNode(id, type, name, ip, port, password, normalized),
                   "saveNode")) {
        nodes.removeNode(id); // not stored: not running either
        return;
    }

    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("id", id);
    reply->set("ok", true);
    sendJsonObject(r.response, 201, reply);
}

void changeNode(ApiRequest& r, const std::string& id) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    const std::string name = jsonStringOr(body, "name", "");
    const std::string ip = jsonStringOr(body, "ip", "");
    if (ip.empty()) return sendError(r.response, 400, "ip required");
    if (const std::string bad = checkMembers(body, kNodeRules); !bad.empty())
        return sendError(r.response, 400, bad);
    const uint16_t port = portFromBody(body);

    NodeManager& nodes = *r.services.nodeManager;
    Database& db = *r.services.database;
    NodeManager::NodePtr node = nodes.getNode(id);
    if (!node) return sendError(r.response, 404, "updateNode failed (id unknown?)");

    bool present = false;
    std::string options, error, normalized;
    if (!nodeOptionsFromBody(body, present, options, error)) return sendError(r.response, 400, error);
    const std::string candidate = present ? options : node->options();
    if (!nodes.validateNodeOptions(node->type(), candidate, normalized, error))
        return sendError(r.response, 400, error);

    const std::string password =
        body->has("password") ? jsonStringOr(body, "password", "") : storedPassword(db, id);
    // Stored first: a change the database did not take leaves the node as it runs.
    if (!persisted(r, db.updateNode(id, name, ip, port, password, normalized), "updateNode"))
        return;
    if (!nodes.updateNode(id, name, ip, port, password, normalized))
        return sendError(r.response, 404, "updateNode failed (id unknown?)");
    sendJsonText(r.response, 200, R"({"ok":true})");
}

void removeNode(ApiRequest& r, const std::string& id) {
    if (!r.services.nodeManager->getNode(id)) return sendJsonText(r.response, 404, R"({"ok":false})");
    if (!persisted(r, r.services.database->deleteNode(id), "deleteNode")) return;
    if (!r.services.nodeManager->removeNode(id))
        return sendJsonText(r.response, 404, R"({"ok":false})");
    sendJsonText(r.response, 200, R"({"ok":true})");
}

}  // namespace

bool handleNodeTypeRoutes(ApiRequest& r) {
    if (!(r.is("GET") && r.at(1, "node-types"))) return false;
    sendJsonArray(r.response, 200, r.services.nodeManager->listAvailableTypesJson());
    return true;
}

bool handleNodeRoutes(ApiRequest& r) {
    if (!r.at(1, "nodes")) return false;
    if (r.count() == 2 && r.is("GET")) {
        sendJsonArray(r.response, 200, r.services.nodeManager->listInstancesJson());
        return true;
    }
    if (r.count() == 2 && r.is("POST")) {
        addNode(r);
        return true;
    }
    if (r.count() == 3 && r.is("DELETE")) {
        removeNode(r, r.seg[2]);
        return true;
    }
    if (r.count() == 3 && r.is("PUT")) {
        changeNode(r, r.seg[2]);
        return true;
    }
    if (r.count() == 4 && r.is("GET") && r.at(3, "tree")) {
        NodeManager::NodePtr node = r.services.nodeManager->getNode(r.seg[2]);
        if (!node) {
            sendError(r.response, 404, "node not found");
            return true;
        }
        sendJsonArray(r.response, 200, node->tree());
        // A large tree's objects are freed by now; without this their pages stay with this
        // worker's arena, and each worker keeps its own.
        releaseFreeMemory();
        return true;
    }
    if (r.count() == 5 && r.is("GET") && r.at(3, "levels") && r.at(4, "stream")) {
        sendError(r.response, 410, "SSE removed — use /ws + type tolvareen.dhd.levels");
        return true;
    }
    return false;
}

}  // namespace tvq
