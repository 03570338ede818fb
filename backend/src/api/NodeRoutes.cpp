// Node kinds, the node list, adding, changing and removing nodes, and one node's tree.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/ListingHolds.h"
#include "api/RecordVersion.h"
#include "api/RouteSupport.h"
#include "api/SharedListings.h"
#include "api/VersionCheck.h"
#include "core/DeviceExchanges.h"
#include "core/InputChecks.h"
#include "core/NodeManager.h"
#include "core/FreeMemory.h"
#include "service/JsonFields.h"
#include "storage/Database.h"

#include <Poco/UUID.h>

#include <cstdint>
#include <map>
#include <utility>

namespace tvq {

namespace {

// "port" as a 16-bit port, once checkMembers passed it (0 when absent).
uint16_t portFromBody(const Poco::JSON::Object::Ptr& body) {
    return static_cast<uint16_t>(jsonIntOr(body, "port", 0));
}

constexpr const char* kNodeGone = R"({"error":"node not found","ok":false})";

// The node's stored row; false when the database holds none for it.
bool storedRow(Database& db, const std::string& id, NodeRow& out) {
    for (NodeRow& row : db.loadNodeRows())
        if (row.id == id) {
            out = std::move(row);
            return true;
        }
    return false;
}

// Over the stored row, the password included: a credential changed elsewhere changes the
// version, though the browser never sees the credential itself.
std::string nodeVersion(const NodeRow& row) {
    return RecordVersion()
        .text(row.id)
        .text(row.type)
        .text(row.name)
        .text(row.ip)
        .number(row.port)
        .text(row.password)
        .text(row.options)
        .digest();
}

// The node list, each node with the version of its stored row.
Poco::JSON::Array::Ptr nodesWithVersions(NodeManager& nodes, Database& db) {
    Poco::JSON::Array::Ptr list = nodes.listInstancesJson();
    std::map<std::string, std::string> versions;
    for (const NodeRow& row : db.loadNodeRows()) versions[row.id] = nodeVersion(row);
    for (std::size_t i = 0; i < list->size(); ++i) {
        Poco::JSON::Object::Ptr node = list->getObject(static_cast<unsigned>(i));
        if (!node) continue;
        auto it = versions.find(node->optValue<std::string>("id", ""));
        if (it != versions.end()) node->set("version", it->second);
    }
    return list;
}

// Built once for all who ask while no person changed a record; node states in it may be a second
// old (the live socket carries them).
SharedExport& nodeListings(const std::shared_ptr<Database>& database) {
    return sharedDatabaseListingOf(database, {"node listings", "node listing failed"}, kLiveValuesAge);
}

BuiltExport buildNodeListing(NodeManager& nodes, Database& database) {
    const Poco::JSON::Array::Ptr list = nodesWithVersions(nodes, database);
    return builtJsonObjects(list->size(), [&](std::size_t i) { return list->getObject(static_cast<unsigned>(i)); });
}

void listNodes(ApiRequest& r) {
    const std::shared_ptr<NodeManager> nodes = r.services.nodeManager;
    const std::shared_ptr<Database> database = r.services.database;
    sendSharedListing(r, nodeListings(database), [&] { return buildNodeListing(*nodes, *database); });
}

// The node as the list shows it, with its version; an object with the id alone when the list
// no longer holds it.
Poco::JSON::Object::Ptr listedNode(NodeManager& nodes, const std::string& id, const std::string& version) {
    Poco::JSON::Array::Ptr list = nodes.listInstancesJson();
    for (std::size_t i = 0; i < list->size(); ++i) {
        Poco::JSON::Object::Ptr node = list->getObject(static_cast<unsigned>(i));
        if (node && node->optValue<std::string>("id", "") == id) {
            node->set("version", version);
            return node;
        }
    }
    Poco::JSON::Object::Ptr node = new Poco::JSON::Object;
    node->set("id", id);
    node->set("version", version);
    return node;
}

// Checks the version the caller sent against the stored row; false when it answered 409.
bool nodeStillCurrent(ApiRequest& r, const std::string& id, const std::string& sent, const NodeRow& row) {
    if (sent.empty()) return true;
    const std::string current = nodeVersion(row);
    return versionStillCurrent(r, sent, current, listedNode(*r.services.nodeManager, id, current));
}

// The id a POST asks for, empty when it names none it can have. An id the caller cannot have
// (empty, not a UUID, the nil UUID) is no id: unknown members of a body pass unrefused, so a
// body that carries one still adds its node, under a new id.
std::string requestedNodeId(const Poco::JSON::Object::Ptr& body) {
    Poco::UUID uuid;
    if (!uuid.tryParse(jsonStringOr(body, "id", "")) || uuid.isNull()) return {};
    return uuid.toString();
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
    // A node created again after someone deleted it may ask for its old id back, so that the
    // rules and data points that still name it reach it again. An id in use makes a copy under
    // a new id, as a node posted back as the list shows it always did; the reply names the id.
    std::string id = requestedNodeId(body);
    RecordWriteHold hold;
    if (!id.empty()) {
        if (!holdRecordWrites(r, EditedRecord::Node, id, hold)) return;
        NodeRow row;
        if (nodes.getNode(id) || storedRow(*r.services.database, id, row)) {
            hold = RecordWriteHold();
            id.clear();
        }
    }
    NodeManager::RoomHold room;
    if (const std::string refusal = nodes.holdRoomToAdd(1, room); !refusal.empty())
        return sendError(r.response, 400, refusal);

    if (id.empty()) id = nodes.addNewNode(type, name, ip, port, password, normalized);
    else if (!nodes.addNodeWithId(id, type, name, ip, port, password, normalized)) id.clear();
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
    const std::string sent = sentVersion(body);
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::Node, id, hold)) return;
    NodeManager::NodePtr node = nodes.getNode(id);
    if (!node) return sendError(r.response, 404, "updateNode failed (id unknown?)");
    NodeRow row;
    const bool stored = storedRow(db, id, row);
    if (!nodeStillCurrent(r, id, sent, row)) return;

    bool present = false;
    std::string options, error, normalized;
    if (!nodeOptionsFromBody(body, present, options, error)) return sendError(r.response, 400, error);
    const std::string candidate = present ? options : node->options();
    if (!nodes.validateNodeOptions(node->type(), candidate, normalized, error))
        return sendError(r.response, 400, error);

    // The browser never sees the password, so a change that leaves it out keeps it.
    const std::string password =
        body->has("password") ? jsonStringOr(body, "password", "") : (stored ? row.password : std::string());
    // Stored first: a change the database did not take leaves the node as it runs.
    if (!persisted(r, db.updateNode(id, name, ip, port, password, normalized), "updateNode"))
        return;
    if (!nodes.updateNode(id, name, ip, port, password, normalized))
        return sendError(r.response, 404, "updateNode failed (id unknown?)");
    if (sent.empty()) return sendJsonText(r.response, 200, R"({"ok":true})");
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("ok", true);
    reply->set("version", nodeVersion(NodeRow{id, node->type(), name, ip, port, password, normalized}));
    sendJsonObject(r.response, 200, reply);
}

void removeNode(ApiRequest& r, const std::string& id) {
    const std::string sent = sentVersion(r);
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::Node, id, hold)) return;
    if (!r.services.nodeManager->getNode(id)) return sendJsonText(r.response, 404, kNodeGone);
    NodeRow row;
    storedRow(*r.services.database, id, row);
    if (!nodeStillCurrent(r, id, sent, row)) return;
    if (!persisted(r, r.services.database->deleteNode(id), "deleteNode")) return;
    if (!r.services.nodeManager->removeNode(id)) return sendJsonText(r.response, 404, kNodeGone);
    sendJsonText(r.response, 200, R"({"ok":true})");
}

}  // namespace

std::shared_ptr<void> holdNodeListingAsItIs(const ApiServices& services) {
    const std::shared_ptr<NodeManager> nodes = services.nodeManager;
    const std::shared_ptr<Database> database = services.database;
    return nodeListings(database).holdAsItIs([&] { return buildNodeListing(*nodes, *database); });
}

bool handleNodeTypeRoutes(ApiRequest& r) {
    if (!(r.is("GET") && r.at(1, "node-types"))) return false;
    sendJsonArray(r.response, 200, r.services.nodeManager->listAvailableTypesJson());
    return true;
}

bool handleNodeRoutes(ApiRequest& r) {
    if (!r.at(1, "nodes")) return false;
    if (r.count() == 2 && r.is("GET")) {
        listNodes(r);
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
        const Poco::JSON::Array::Ptr tree = node->tree();
        if (DeviceExchanges::process().stopping()) {
            // The stop ended the read, or would have: what came is no tree of the device.
            r.response.set("Retry-After", "1");
            sendError(r.response, 503, std::string(DeviceExchanges::stoppingText()) + "; the tree was not read");
            return true;
        }
        sendJsonArray(r.response, 200, tree);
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
