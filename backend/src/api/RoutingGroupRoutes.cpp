// Routing groups: stored sets of Dante subscriptions, captured from the devices, compared
// with them and applied through the Dante controller.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/CapturedSubs.h"
#include "api/RecordVersion.h"
#include "api/RouteSupport.h"
#include "api/SharedListings.h"
#include "api/VersionCheck.h"
#include "core/InputChecks.h"
#include "facility/DanteController.h"
#include "facility/SyslogServer.h"
#include "service/JsonFields.h"
#include "storage/Database.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace tvq {

namespace {

// Names one receiving channel, which holds at most one subscription at a time: device "Amp" and
// channel "L" give "Amp|L". Stored and live rows are matched by this key, and diffGroup splits it
// again at the first bar.
std::string subKey(const std::string& rxDevice, const std::string& rxChannel) { return rxDevice + "|" + rxChannel; }

// The one JSON shape of a subscription, used for stored rows and for live ones that diffGroup
// knows only as separate names.
Poco::JSON::Object::Ptr routingSubJson(const std::string& kind, const std::string& rxDevice,
                                       const std::string& rxChannel, const std::string& txDevice,
                                       const std::string& txChannel) {
    Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
    obj->set("kind", kind);
    obj->set("rxChannel", rxChannel);
    obj->set("rxDevice", rxDevice);
    obj->set("txChannel", txChannel);
    obj->set("txDevice", txDevice);
    return obj;
}

Poco::JSON::Object::Ptr subJson(const RoutingGroupSub& s) {
    return routingSubJson(s.kind, s.rxDevice, s.rxChannel, s.txDevice, s.txChannel);
}

// Over the rows in stored order (by receiving device, then channel), whatever order a body
// gave them in.
std::string groupVersion(const RoutingGroup& g) {
    RecordVersion version;
    // The timestamps are left out on purpose: a capture that finds the same rows moves updatedAt
    // but keeps the version, so an editor's copy stays current.
    version.text(g.id).text(g.name).text(g.description).flag(g.isDefault).flag(g.logEnabled);
    // Pointers are sorted instead of the rows, which leaves the const group in its own order and
    // copies no names.
    std::vector<const RoutingGroupSub*> rows;
    for (const RoutingGroupSub& s : g.subs) rows.push_back(&s);
    // std::tie compares the device first and the channel only on a tie: ("Amp","R") comes before
    // ("Desk","L"), and ("Amp","L") before both.
    std::sort(rows.begin(), rows.end(), [](const RoutingGroupSub* a, const RoutingGroupSub* b) {
        return std::tie(a->rxDevice, a->rxChannel) < std::tie(b->rxDevice, b->rxChannel);
    });
    for (const RoutingGroupSub* s : rows)
        version.text(s->kind).text(s->rxDevice).text(s->rxChannel).text(s->txDevice).text(s->txChannel);
    return version.digest();
}

// The list is read without the rows, so only a group read whole carries its version.
Poco::JSON::Object::Ptr routingGroupJson(const RoutingGroup& g, bool withSubs) {
    Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
    obj->set("createdAt", g.createdAt);
    obj->set("description", g.description);
    obj->set("id", g.id);
    obj->set("isDefault", g.isDefault);
    obj->set("logEnabled", g.logEnabled);
    obj->set("name", g.name);
    obj->set("subCount", static_cast<Poco::UInt64>(g.subs.size()));
    if (withSubs) {
        Poco::JSON::Array::Ptr subs = new Poco::JSON::Array;
        for (const RoutingGroupSub& s : g.subs) subs->add(subJson(s));
        obj->set("subs", subs);
    }
    obj->set("updatedAt", g.updatedAt);
    if (withSubs) obj->set("version", groupVersion(g));
    return obj;
}

// The "subs" member: an array of objects, each naming at least the receiving device and
// channel, all names as the Dante protocol carries them. False with the 400 message in error
// for anything else; nothing of the body is then stored.
bool subsFromBody(const Poco::JSON::Object::Ptr& body, std::vector<RoutingGroupSub>& out, std::string& error) {
    out.clear();
    Poco::JSON::Array::Ptr list;
    // A "subs" member of another type may throw or give null; both end in the same refusal below.
    try {
        list = body->getArray("subs");
    } catch (...) {
    }
    if (!list) {
        error = "subs must be an array of objects";
        return false;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        // Tells the client which element was refused, counted from 0: a third element without a
        // channel gives "subs[2]: rxDevice and rxChannel required".
        const std::string where = "subs[" + std::to_string(i) + "]";
        Poco::JSON::Object::Ptr e;
        try {
            e = list->getObject(static_cast<unsigned>(i));
        } catch (...) {
        }
        if (!e) {
            error = where + " must be an object";
            return false;
        }
        // checkMembers returns an empty text when the element passes, so error is also the test.
        error = checkMembers(e, kRoutingSubRules);
        if (!error.empty()) {
            error = where + ": " + error;
            return false;
        }
        RoutingGroupSub s;
        // A row without a kind counts as "dante", the only kind applyGroup sends to the
        // controller. The transmitting names may be left empty; the receiving ones may not,
        // because they form the key.
        s.kind = jsonStringOr(e, "kind", "dante");
        s.rxDevice = jsonStringOr(e, "rxDevice", "");
        s.rxChannel = jsonStringOr(e, "rxChannel", "");
        s.txDevice = jsonStringOr(e, "txDevice", "");
        s.txChannel = jsonStringOr(e, "txChannel", "");
        if (s.rxDevice.empty() || s.rxChannel.empty()) {
            error = where + ": rxDevice and rxChannel required";
            return false;
        }
        out.push_back(std::move(s));
    }
    return true;
}

// Flattens the controller's device list into rows, one for each receiving channel that names both
// a transmitting device and a channel. Without a controller the result is empty.
std::vector<RoutingGroupSub> currentSubs(DanteController* dante) {
    std::vector<RoutingGroupSub> out;
    if (!dante) return out;
    for (const DanteController::Device& d : dante->devices())
        for (const DanteController::Channel& c : d.rxChannels)
            if (!c.subDevice.empty() && !c.subChannel.empty()) {
                RoutingGroupSub s;
                s.kind = "dante";
                s.rxDevice = d.name;
                s.rxChannel = c.name;
                s.txDevice = c.subDevice;
                s.txChannel = c.subChannel;
                out.push_back(std::move(s));
            }
    return out;
}

// Devices whose channels or subscriptions could not be read completely: what is captured
// or compared for them is not the whole truth, and the reply says so.
void markIncomplete(DanteController* dante, Poco::JSON::Object::Ptr& reply) {
    if (!dante) return;
    Poco::JSON::Array::Ptr names = new Poco::JSON::Array;
    for (const DanteController::Device& d : dante->devices())
        if (!d.channelsLoaded) names->add(d.name);
    // The member appears only when at least one device was not fully read, so its absence means
    // that the controller reported every device as loaded.
    if (names->size() > 0) reply->set("incomplete", names);
}

// On false the 404 is already sent, so callers just return.
bool loadGroup(ApiRequest& r, const std::string& id, RoutingGroup& group) {
    if (r.services.database->loadRoutingGroup(id, group)) return true;
    sendError(r.response, 404, "group not found");
    return false;
}

// Loads the group and checks the version the caller sent; false when it answered (404, 409).
bool loadCurrentGroup(ApiRequest& r, const std::string& id, const std::string& sent, RoutingGroup& group) {
    // The && keeps the version check from running after a 404, which would answer the request
    // twice. The check gets the group with its rows, as it is stored now.
    return loadGroup(r, id, group) && versionStillCurrent(r, sent, groupVersion(group), routingGroupJson(group, true));
}

// Everything in the body is checked before the single write, so a refused request stores nothing.
// No write hold is taken: the id is made here, so no other request can be editing this group yet.
void createGroup(ApiRequest& r) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    if (const std::string bad = checkMembers(body, kRoutingGroupRules); !bad.empty())
        return sendError(r.response, 400, bad);
    // The capture switch belongs to creation alone, so it is checked apart from the members that
    // creating and changing share.
    if (const std::string bad = checkMembers(body, {{"captureFromCurrent", TextKind::Switch}}); !bad.empty())
        return sendError(r.response, 400, bad);
    RoutingGroup g;
    g.name = jsonStringOr(body, "name", "");
    if (g.name.empty()) return sendError(r.response, 400, "name required");
    g.id = newUuidText();
    g.description = jsonStringOr(body, "description", "");
    g.createdAt = g.updatedAt = nowUnixSeconds();
    std::string error;
    if (body->has("subs") && !subsFromBody(body, g.subs, error)) return sendError(r.response, 400, error);
    // The body's own rows are in g.subs first and the live ones are added to them, so a request
    // may give both. Without a controller the switch has no effect.
    if (jsonBool(body, "captureFromCurrent").value_or(false) && r.services.danteController)
        appendCapturedSubs(g.subs, currentSubs(r.services.danteController));
    body = nullptr; // a large group's body tree goes before its reply is built, not after
    if (!storedOrRefused(r, r.services.database->saveRoutingGroup(g), "save failed")) return;
    sendJsonObject(r.response, 201, routingGroupJson(g, true));
}

// Members the body leaves out keep their stored values. The rows are the exception to merging:
// "subs" replaces the whole list, and an empty array clears it.
void changeGroup(ApiRequest& r, const std::string& id) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    if (const std::string bad = checkMembers(body, kRoutingGroupRules); !bad.empty())
        return sendError(r.response, 400, bad);
    std::vector<RoutingGroupSub> subs;
    std::string error;
    // The rows are parsed into a local list before the hold is taken, so a bad body is refused
    // without making other writers wait.
    if (body->has("subs") && !subsFromBody(body, subs, error)) return sendError(r.response, 400, error);
    const std::string sent = sentVersion(body);
    // Held until the function returns, so loading, version check and save are one step. With a gap
    // between them, two editors who both saw version A could both pass the check, and the second
    // save would silently undo the first.
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::RoutingGroup, id, hold)) return;
    RoutingGroup g;
    if (!loadCurrentGroup(r, id, sent, g)) return;
    if (body->has("name")) g.name = jsonStringOr(body, "name", "");
    if (body->has("description")) g.description = jsonStringOr(body, "description", "");
    // A value that jsonBool cannot read gives nullopt and leaves the stored flag alone.
    if (auto flag = jsonBool(body, "logEnabled")) g.logEnabled = *flag;
    if (body->has("subs")) g.subs = std::move(subs);
    // Must stay below the last use of body; the version it carried was copied into sent earlier.
    body = nullptr; // a large group's body tree goes before its reply is built, not after
    g.updatedAt = nowUnixSeconds();
    if (!storedOrRefused(r, r.services.database->saveRoutingGroup(g), "save failed")) return;
    sendJsonObject(r.response, 200, routingGroupJson(g, true));
}

// Replaces the group's rows with the subscriptions the controller reports now; name, description
// and flags stay. The version comes from the request itself, since no body is parsed here.
void captureGroup(ApiRequest& r, const std::string& id) {
    const std::string sent = sentVersion(r);
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::RoutingGroup, id, hold)) return;
    RoutingGroup g;
    if (!loadCurrentGroup(r, id, sent, g)) return;
    // Read while the hold is taken, so the rows written belong to the group whose version was just
    // checked.
    g.subs = currentSubs(r.services.danteController);
    g.updatedAt = nowUnixSeconds();
    if (!storedOrRefused(r, r.services.database->saveRoutingGroup(g), "save failed")) return;
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    markIncomplete(r.services.danteController, reply);
    reply->set("ok", true);
    reply->set("subCount", static_cast<Poco::UInt64>(g.subs.size()));
    // Only a caller that works with versions gets the new one, which it needs for its next save.
    if (!sent.empty()) reply->set("version", groupVersion(g));
    sendJsonObject(r.response, 200, reply);
}

// Compares stored rows with live ones, channel by channel, and changes nothing, so it takes no
// write hold. The three lists say what has to be added, removed or left alone for the devices to
// match the group.
void diffGroup(ApiRequest& r, const std::string& id) {
    RoutingGroup g;
    if (!loadGroup(r, id, g)) return;
    // Live state as receiving key to transmitting pair, for example "Amp|L" to ("Desk","1").
    std::map<std::string, std::pair<std::string, std::string>> current;
    for (const RoutingGroupSub& s : currentSubs(r.services.danteController))
        current[subKey(s.rxDevice, s.rxChannel)] = {s.txDevice, s.txChannel};
    Poco::JSON::Array::Ptr toAdd = new Poco::JSON::Array, toRemove = new Poco::JSON::Array,
                           unchanged = new Poco::JSON::Array;
    // Keys the group covers; the second loop uses them to find live subscriptions the group does
    // not mention.
    std::set<std::string> seen;
    for (const RoutingGroupSub& s : g.subs) {
        const std::string key = subKey(s.rxDevice, s.rxChannel);
        seen.insert(key);
        auto it = current.find(key);
        // The channel has no live subscription, so the stored row only has to be added.
        if (it == current.end()) {
            toAdd->add(subJson(s));
        } else if (it->second.first == s.txDevice && it->second.second == s.txChannel) {
            unchanged->add(subJson(s));
        } else {
            // The channel listens to another source, which shows as a pair: with "Desk" channel 1
            // stored and channel 2 live for "Amp|L", toAdd gets channel 1 and toRemove gets
            // channel 2.
            toAdd->add(subJson(s));
            toRemove->add(routingSubJson("dante", s.rxDevice, s.rxChannel, it->second.first, it->second.second));
        }
    }
    for (const auto& [key, tx] : current) {
        // Keys of the group were sorted into the lists above; what remains is live but not stored.
        if (seen.count(key)) continue;
        const std::size_t bar = key.find('|');
        toRemove->add(routingSubJson("dante", key.substr(0, bar), key.substr(bar + 1), tx.first, tx.second));
    }
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    markIncomplete(r.services.danteController, reply);
    reply->set("toAdd", toAdd);
    reply->set("toRemove", toRemove);
    reply->set("unchanged", unchanged);
    sendJsonObject(r.response, 200, reply);
}

// Sends the group's rows to the Dante controller and, in strict mode, also removes subscriptions
// the group does not cover. The reply counts the requests the controller accepted.
void applyGroup(ApiRequest& r, const std::string& id) {
    // Strict unless the body names another mode; any other text skips the removal and is returned
    // as given.
    std::string mode = "strict";
    Poco::JSON::Object::Ptr body;
    // The body is optional: one that cannot be parsed counts as none, which means strict mode and
    // no version. Only an oversized body is passed on to the caller as an error.
    try {
        body = parseJsonBody(r.request);
    } catch (const BodyTooLarge&) {
        throw;
    } catch (...) {
    }
    std::string sent;
    if (body) {
        const std::string given = jsonStringOr(body, "mode", "");
        if (!given.empty()) mode = given;
        sent = sentVersion(body);
    }
    // The rows applied are the rows of the version checked: read once, under the lock saves take.
    RoutingGroup g;
    {
        // The hold ends with this block, before the controller is called, so saves need not wait
        // for the subscriptions; g is a copy that later saves do not touch.
        RecordWriteHold hold;
        if (!holdRecordWrites(r, EditedRecord::RoutingGroup, id, hold)) return;
        if (!loadCurrentGroup(r, id, sent, g)) return;
    }
    // Both count accepted calls, not rows: a row of another kind, or one the controller turned
    // down, is not in queued.
    int queued = 0, removed = 0;
    if (DanteController* dante = r.services.danteController) {
        for (const RoutingGroupSub& s : g.subs)
            if (s.kind == "dante" && dante->subscribe(s.rxDevice, s.rxChannel, s.txDevice, s.txChannel)) ++queued;
        if (mode == "strict") {
            // Rows of every kind go into the keys, so a channel the group names is never cleared
            // here, even when its row was not sent as a subscription.
            std::set<std::string> keys;
            for (const RoutingGroupSub& s : g.subs) keys.insert(subKey(s.rxDevice, s.rxChannel));
            // Walks the live channels and clears each subscribed one outside the group: with only
            // "Amp|L" stored, a subscription on "Amp|R" is removed and counted.
            for (const DanteController::Device& d : dante->devices())
                for (const DanteController::Channel& c : d.rxChannels)
                    if (!c.subDevice.empty() && !keys.count(subKey(d.name, c.name)) &&
                        dante->unsubscribe(d.name, c.name))
                        ++removed;
        }
    }
    if (g.logEnabled && r.services.syslogServer) {
        // The subscriptions have been requested by now, so a failing log entry must not turn the
        // reply into an error.
        try {
            r.services.syslogServer->logInternal("info", "routing-group",
                                                 "routing-group '" + g.name + "' applied [mode=" + mode +
                                                     " queued=" + std::to_string(queued) +
                                                     " removed=" + std::to_string(removed) + "]");
        } catch (...) {
        }
    }
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("mode", mode);
    reply->set("ok", true);
    reply->set("queued", queued);
    reply->set("removed", removed);
    if (!sent.empty()) reply->set("version", groupVersion(g));
    sendJsonObject(r.response, 200, reply);
}

// A delete that sends the version it saw is refused when the group changed or is gone; one
// that sends none succeeds also for an id that does not exist.
void deleteGroup(ApiRequest& r, const std::string& id) {
    const std::string sent = sentVersion(r);
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::RoutingGroup, id, hold)) return;
    RoutingGroup g;
    // Without a version the group is not loaded at all, which is why an unknown id then gives no
    // 404.
    if (!sent.empty() && !loadCurrentGroup(r, id, sent, g)) return;
    if (storedOrRefused(r, r.services.database->deleteRoutingGroup(id), "delete failed"))
        sendJsonText(r.response, 200, R"({"ok":true})");
}

// Built once for all who ask while no person changed a record: readers share it.
void listGroups(ApiRequest& r) {
    const std::shared_ptr<Database> database = r.services.database;
    SharedExport& listings = sharedDatabaseListingOf(database, {"routing group listings", "routing group listing failed"});
    sendSharedListing(r, listings, [&] {
        // Loaded inside the builder, so the database is read for the groups only when the builder
        // runs.
        const std::vector<RoutingGroup> groups = database->loadRoutingGroups();
        return builtJsonObjects(groups.size(), [&](std::size_t i) { return routingGroupJson(groups[i], false); });
    });
}

}  // namespace

// Chooses the handler by the number of path segments, then by method and last segment. True means
// that the request was answered, refusals included; false means that nothing was sent.
bool handleRoutingGroupRoutes(ApiRequest& r) {
    if (!r.at(1, "routing-groups")) return false;
    const std::size_t n = r.count();
    if (n == 2 && r.is("GET")) {
        listGroups(r);
        return true;
    }
    if (n == 2 && r.is("POST")) {
        createGroup(r);
        return true;
    }
    if (n == 3) {
        const std::string& id = r.seg[2];
        if (r.is("GET")) {
            // A single group is read with its rows and version, which a client sends back with a
            // later change or delete.
            RoutingGroup g;
            if (loadGroup(r, id, g)) sendJsonObject(r.response, 200, routingGroupJson(g, true));
        } else if (r.is("PUT")) {
            changeGroup(r, id);
        } else if (r.is("DELETE")) {
            deleteGroup(r, id);
        } else {
            // A path that fits with a method that does not, such as POST on one group, is left
            // unanswered here.
            return false;
        }
        return true;
    }
    // Actions on one group: capture and apply need POST because they change the store or the
    // devices, while diff only reads and takes GET.
    if (n == 4) {
        const std::string& id = r.seg[2];
        if (r.is("POST") && r.at(3, "capture")) captureGroup(r, id);
        else if (r.is("GET") && r.at(3, "diff")) diffGroup(r, id);
        else if (r.is("POST") && r.at(3, "apply")) applyGroup(r, id);
        else return false;
        return true;
    }
    return false;
}

}  // namespace tvq
