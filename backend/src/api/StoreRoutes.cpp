// The value store: snapshot, entry settings, hand-fed values, rule firing by name, creating,
// updating and removing entries.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/ListingHolds.h"
#include "api/LuaCodeRefusal.h"
#include "api/RecordVersion.h"
#include "api/SharedListings.h"
#include "api/RouteSupport.h"
#include "api/VersionCheck.h"
#include "automation/DestinationNode.h"
#include "core/ChunkedText.h"
#include "core/InputChecks.h"
#include "core/JsonTextWriter.h"
#include "core/SubscribeDeferral.h"
#include "core/ValueStore.h"
#include "service/JsonFields.h"

#include <Poco/JSON/Parser.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace tvq {

namespace {

using Kind = ValueStore::Kind;

// What a write holds while it checks and changes an entry: the entry itself, so writes of other
// entries (a first subscribe that waits on a slow device among them) go on beside it.
std::string heldEntry(Kind kind, const std::string& id) { return std::to_string(static_cast<int>(kind)) + ":" + id; }

constexpr const char* kBadKind = "kind must be rule|store|subscribe";
constexpr const char* kNeedSource = "need protocol+ip+path";
constexpr const char* kNotStored = "data point";
constexpr TextRule kStoreLogRules[] = {{"enabled", TextKind::Switch}, {"byName", TextKind::Switch}};

std::optional<Kind> kindOf(const std::string& text) { return ValueStore::kindFromName(text); }

bool boolMember(const Poco::JSON::Object::Ptr& body, const std::string& key) {
    return jsonBool(body, key).value_or(false);
}

// The JSON value itself; empty when absent.
Poco::Dynamic::Var valueMember(const Poco::JSON::Object::Ptr& body) {
    try {
        if (body->has("value")) return body->get("value");
    } catch (...) {
    }
    return {};
}

constexpr const char* kEntryGone = "data point not found";

// What a person sets on an entry, its value as a person last set it included; not the live
// value, the firings or the update time, which the devices and rules move on their own.
std::string entryVersion(Kind kind, const DataPoint& dp) {
    return RecordVersion()
        .text(ValueStore::kindName(kind))
        .text(dp.idText())
        .text(dp.name)
        .text(dp.protocol)
        .text(dp.ip)
        .text(dp.path)
        .text(dp.variable)
        .text(dp.destination)
        .text(dp.mode.empty() ? "1:1" : dp.mode) // as a restart reads an empty one back
        .text(dp.code)
        .flag(dp.active)
        .flag(dp.logEnabled)
        .text(dp.editedText())
        .digest();
}

// The entry as the list shows it, with its version.
Poco::JSON::Object::Ptr listedEntry(Kind kind, const DataPoint& dp) {
    Poco::JSON::Object::Ptr obj = Poco::JSON::Parser().parse(dataPointJson(dp)).extract<Poco::JSON::Object::Ptr>();
    obj->set("version", entryVersion(kind, dp));
    return obj;
}

// With a version sent: the entry must still be the one the caller saw (404 when it is gone,
// 409 when it changed). False when it answered.
bool entryStillCurrent(ApiRequest& r, Kind kind, const std::string& id, const std::string& sent) {
    if (sent.empty()) return true;
    DataPoint dp;
    if (!r.services.valueStore->find(kind, id, dp)) {
        sendError(r.response, 404, kEntryGone);
        return false;
    }
    return versionStillCurrent(r, sent, entryVersion(kind, dp), listedEntry(kind, dp));
}

// To a caller that sent the version it saw: the entry's version after the write, when the
// entry is still there.
void addVersionAfter(ApiRequest& r, Poco::JSON::Object::Ptr& reply, const std::string& sent, Kind kind,
                     const std::string& id) {
    DataPoint dp;
    if (!sent.empty() && !id.empty() && r.services.valueStore->find(kind, id, dp))
        reply->set("version", entryVersion(kind, dp));
}

void replyOk(ApiRequest& r, bool ok, const std::string& sent = {}, Kind kind = Kind::Rule,
             const std::string& id = {}) {
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("ok", ok);
    addVersionAfter(r, reply, sent, kind, id);
    sendJsonObject(r.response, 200, reply);
}

// An empty mode runs as "1:1" and a configuration file reads it as "1:1": stored so, the rule
// is exported and imported unchanged.
std::string modeMember(const Poco::JSON::Object::Ptr& body) {
    const std::string mode = jsonStringOr(body, "mode", "");
    return mode.empty() ? "1:1" : mode;
}

// A rule in mode "lua" holds code that compiles: a new code for such a rule, or the switch of a
// rule to "lua", is refused with the compiler's message when it does not.
bool refusedAsLuaRule(ApiRequest& r, const ValueStore& store, const std::string& id, const std::string& setting,
                      const Poco::JSON::Object::Ptr& body) {
    DataPoint rule;
    if (!store.find(Kind::Rule, id, rule)) return false;
    if (setting == "mode")
        return modeMember(body) == "lua" && rule.mode != "lua" && refusedAsLua(r, rule.code);
    return rule.mode == "lua" && refusedAsLua(r, jsonStringOr(body, "code", ""));
}

// A rule whose destination names a node of a kind that takes no rule writes would fail every
// firing: refused with the reason (400) before anything is stored. A destination that names no
// node now (a node added later, a script) is left to the firing to judge.
bool refusedDestination(ApiRequest& r, const std::string& destination) {
    if (destination.empty() || !r.services.nodeManager) return false;
    const DestinationNode found = findDestinationNode(*r.services.nodeManager, destination);
    if (!found.node || kindTakesRuleWrites(found.node->type())) return false;
    sendError(r.response, 400,
              "destination: " + found.node->displayName() +
                  " nodes take no rule writes (they write nothing to their device); choose another destination");
    return true;
}

// Rows mode, code, active and destination: one setting of one entry.
void setSetting(ApiRequest& r, const std::string& setting) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    const std::optional<Kind> kind = kindOf(jsonStringOr(body, "kind", ""));
    const std::string id = jsonStringOr(body, "id", "");
    if (!kind) return sendError(r.response, 400, kBadKind);
    if (id.empty()) return sendError(r.response, 400, "id required");
    if (const std::string bad = checkMembers(body, kDataPointRules); !bad.empty())
        return sendError(r.response, 400, bad);
    ValueStore& store = *r.services.valueStore;
    const std::string sent = sentVersion(body);
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::DataPoint, heldEntry(*kind, id), hold)) return;
    if (!entryStillCurrent(r, *kind, id, sent)) return;
    if (*kind == Kind::Rule && (setting == "mode" || setting == "code") && refusedAsLuaRule(r, store, id, setting, body))
        return;
    bool changed = false;
    StoreResult stored;
    if (setting == "mode") changed = store.setMode(*kind, id, modeMember(body), &stored);
    else if (setting == "code") changed = store.setCode(*kind, id, jsonStringOr(body, "code", ""), &stored);
    else if (setting == "active") changed = store.setActive(*kind, id, boolMember(body, "active"), &stored);
    else {
        const std::string destination = jsonStringOr(body, "destination", "");
        if (*kind == Kind::Rule && refusedDestination(r, destination)) return;
        changed = store.setDestination(*kind, id, destination, &stored);
    }
    if (!persisted(r, stored, kNotStored)) return;
    replyOk(r, changed, sent, *kind, id);
}

// The name of the entry whose id text is exactly id; empty when there is no such entry.
std::string entryName(const ValueStore& store, Kind kind, const std::string& id) {
    DataPoint entry;
    if (!store.find(kind, id, entry) || entry.idText() != id) return {};
    return entry.name;
}

void setLog(ApiRequest& r) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    if (const std::string bad = checkMembers(body, kStoreLogRules); !bad.empty())
        return sendError(r.response, 400, bad);
    const std::optional<Kind> kind = kindOf(jsonStringOr(body, "kind", ""));
    const std::string id = jsonStringOr(body, "id", "");
    const bool enabled = boolMember(body, "enabled");
    const bool byName = boolMember(body, "byName");
    if (!kind) return sendError(r.response, 400, kBadKind);
    if (id.empty()) return sendError(r.response, 400, "id required");
    ValueStore& store = *r.services.valueStore;
    const std::string sent = sentVersion(body);
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::DataPoint, heldEntry(*kind, id), hold)) return;
    if (!entryStillCurrent(r, *kind, id, sent)) return;
    std::size_t count = 0;
    StoreResult stored;
    const std::string name = byName ? entryName(store, *kind, id) : std::string();
    if (!name.empty()) count = store.setLogEnabledByName(*kind, name, enabled, &stored);
    else count = store.setLogEnabled(*kind, id, enabled, &stored) ? 1 : 0;
    if (!persisted(r, stored, kNotStored)) return;
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("affected", static_cast<Poco::UInt64>(count));
    reply->set("ok", count > 0);
    addVersionAfter(r, reply, sent, *kind, id);
    sendJsonObject(r.response, 200, reply);
}

void feedValue(ApiRequest& r) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    const std::string protocol = jsonStringOr(body, "protocol", "");
    const std::string ip = jsonStringOr(body, "ip", "");
    const std::string path = jsonStringOr(body, "path", "");
    if (protocol.empty() || ip.empty() || path.empty()) return sendError(r.response, 400, kNeedSource);
    if (const std::string bad = checkMembers(body, kDataPointRules); !bad.empty())
        return sendError(r.response, 400, bad);
    const ClientDeviceWait deviceWait; // the value's rules write to devices on this worker
    r.services.valueStore->ingest(protocol, ip, path, valueMember(body));
    if (refusedDeviceWait(r, deviceWait)) return;
    sendJsonText(r.response, 200, R"({"ok":true})");
}

void fireRule(ApiRequest& r) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    const std::string name = jsonStringOr(body, "name", "");
    if (name.empty()) return sendError(r.response, 400, "name required");
    std::optional<std::string> value;
    if (body->has("value")) value = jsonStringOr(body, "value", "");
    const ClientDeviceWait deviceWait;
    const int fired = r.services.valueStore->fireRule(name, value);
    if (refusedDeviceWait(r, deviceWait)) return;
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("fired", fired);
    reply->set("ok", true);
    sendJsonObject(r.response, 200, reply);
}

// The entry's value as the body sets it: "keepValue" or no "value" at all leaves an existing
// entry's value as it is at the write (a device's or rule's newest stays); only a value a person
// sent replaces it. With "keepValue" no entry is made either.
ValueStore::ValueEdit valueEditOf(const Poco::JSON::Object::Ptr& body, bool keepValue) {
    if (keepValue) return ValueStore::ValueEdit::Keep;
    return body->has("value") ? ValueStore::ValueEdit::Set : ValueStore::ValueEdit::KeepExisting;
}

void replyWritten(ApiRequest& r, const std::string& id, const std::string& protocol, const std::string& ip,
                  const std::string& path, const std::string& sent, Kind kind) {
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("id", id);
    reply->set("ip", ip);
    reply->set("ok", true);
    reply->set("path", path);
    reply->set("protocol", protocol);
    addVersionAfter(r, reply, sent, kind, id);
    sendJsonObject(r.response, 200, reply);
}

// A body that names an entry by "id": that entry is changed (its name, its value as the body
// sets it, a rule's destination), never another one nor a new one. Its source stays its own.
void rewriteNamedEntry(ApiRequest& r, Kind kind, const std::string& named, const Poco::JSON::Object::Ptr& body,
                       ValueStore::ValueEdit valueEdit, const std::string& name, const std::string& protocol,
                       const std::string& ip, const std::string& path, const std::string& destination) {
    ValueStore& store = *r.services.valueStore;
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::DataPoint, heldEntry(kind, named), hold)) return;
    const std::string sent = sentVersion(body);
    // One removed meanwhile is refused, whether or not a version came with it.
    DataPoint entry;
    if (!store.find(kind, named, entry)) return sendError(r.response, 404, kEntryGone);
    if (entry.protocol != protocol || entry.ip != ip || entry.path != path)
        return sendError(r.response, 400,
                         "the source of an entry cannot be changed: send its own protocol, ip and path, or create "
                         "an entry for the other source");
    if (!entryStillCurrent(r, kind, named, sent)) return;
    StoreResult stored;
    DataPoint clash;
    const bool written = store.rewrite(kind, named, name, valueMember(body), valueEdit, destination, &stored, &clash);
    if (!persisted(r, stored, kNotStored)) return;
    if (!clash.id.isNull())
        return sendConflict(r, "a rule of this source with this destination exists already", listedEntry(kind, clash));
    if (!written) return sendError(r.response, 404, kEntryGone);
    replyWritten(r, named, protocol, ip, path, sent, kind);
}

void upsertEntry(ApiRequest& r, const std::string& kindText) {
    const std::optional<Kind> kind = kindOf(kindText);
    if (!kind) return sendError(r.response, 400, kBadKind);
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    const std::string name = jsonStringOr(body, "name", "");
    std::string protocol = jsonStringOr(body, "protocol", "");
    std::string ip = jsonStringOr(body, "ip", "");
    std::string path = jsonStringOr(body, "path", "");
    const std::string destination = jsonStringOr(body, "destination", "");
    if (const std::string bad = checkMembers(body, kDataPointRules); !bad.empty())
        return sendError(r.response, 400, bad);
    // A change that leaves the entry's value as it is at the write: a value a device or rule
    // writes meanwhile is neither undone nor stored as a person's.
    const std::optional<bool> keepValue = flagMemberOrRefused(r, body, "keepValue");
    if (!keepValue) return;
    if (*keepValue && body->has("value"))
        return sendError(r.response, 400, "'keepValue' keeps the entry's value: send no 'value' with it");
    // A create only: an entry of that source made meanwhile (by someone else) is not written over.
    const std::optional<bool> createOnly = flagMemberOrRefused(r, body, "create");
    if (!createOnly) return;
    const std::string named = jsonStringOr(body, "id", "");
    if (*createOnly && !named.empty())
        return sendError(r.response, 400, "'create' makes a new entry: send no 'id' with it");
    ValueStore& store = *r.services.valueStore;

    if (*kind != Kind::Rule) {
        if (protocol.empty() || ip.empty() || path.empty()) return sendError(r.response, 400, kNeedSource);
    } else if (protocol.empty()) {
        if (!ip.empty() || !path.empty()) return sendError(r.response, 400, kNeedSource);
        protocol = "manual";
        path = "/rule/" + newUuidText();
        if (ruleNeedsName(protocol, ip, path) && name.empty())
            return sendError(r.response, 400, "sourceless rule needs a name");
        if (store.ruleNameTaken(name, "", "", ""))
            return sendError(r.response, 409, "rule name '" + name + "' already in use");
    } else {
        if (ip.empty() || path.empty()) return sendError(r.response, 400, kNeedSource);
        if (!name.empty() && store.ruleNameTaken(name, protocol, ip, path))
            return sendError(r.response, 409, "rule name '" + name + "' already in use by another source");
    }

    if (*kind == Kind::Rule && refusedDestination(r, destination)) return;
    const ValueStore::ValueEdit valueEdit = valueEditOf(body, *keepValue);
    if (!named.empty())
        return rewriteNamedEntry(r, *kind, named, body, valueEdit, name, protocol, ip, path, destination);
    // Writes of one source (a rule's: and destination) are held one at a time, so of two creates
    // at once one makes the entry and the other finds it. A source-less rule's is new: its name.
    const std::string matched = protocol + "|" + ip + "|" + path + "|" + (*kind == Kind::Rule ? destination : "");
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::DataPoint, heldEntry(*kind, protocol == "manual" ? name + "|" + matched : matched),
                          hold))
        return;
    StoreResult stored;
    DataPoint existing;
    const SubscribeDeferral deferred; // a subscribe the device had no room to wait for
    const std::string id = store.upsert(
        *kind, name, protocol, ip, path, *keepValue ? Poco::Dynamic::Var() : valueMember(body), destination, &stored,
        [&hold] { hold.keepRecordOnly(); }, valueEdit,
        *createOnly ? ValueStore::Creation::CreateOnly : ValueStore::Creation::CreateOrUpdate, &existing);
    if (!persisted(r, stored, kNotStored)) return;
    if (!existing.id.isNull())
        return sendConflict(r, "created meanwhile: an entry of this source exists already", listedEntry(*kind, existing));
    // Nothing to keep the value of: no entry of that source.
    if (id.empty()) return sendError(r.response, 404, kEntryGone);
    if (!deferred.reason().empty()) {
        // Stored, and subscribed without the caller: it comes back for the outcome rather than
        // keep a worker (asking again finds the stored entry).
        Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
        reply->set("error", deferred.reason());
        reply->set("id", id);
        reply->set("ok", false);
        reply->set("stored", true);
        r.response.set("Retry-After", "1");
        return sendJsonObject(r.response, 503, reply);
    }
    replyWritten(r, id, protocol, ip, path, {}, *kind);
}

void removeEntry(ApiRequest& r, const std::string& kindText, const std::string& id) {
    const std::optional<Kind> kind = kindOf(kindText);
    if (!kind) return sendError(r.response, 400, kBadKind);
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::DataPoint, heldEntry(*kind, id), hold)) return;
    if (!entryStillCurrent(r, *kind, id, sentVersion(r))) return;
    std::string error;
    StoreResult stored;
    const bool removed = r.services.valueStore->remove(*kind, id, &error, &stored);
    if (!persisted(r, stored, kNotStored)) return;
    if (!removed && !error.empty()) return sendError(r.response, 409, error);
    replyOk(r, removed);
}

// {"rule": [...], "store": [...], "subscribe": [...]}, read from the store a page of entries at a
// time so the build never keeps ingest waiting; the text in pieces of 1 MiB.
BuiltExport buildListing(const ValueStore& store) {
    constexpr std::size_t kPageEntries = 64;
    constexpr std::size_t kPageBytes = 1u << 20;
    constexpr Kind kKinds[] = {Kind::Rule, Kind::Store, Kind::Subscribe};  // ascending key order
    ChunkedText text;
    std::ostream out(&text);
    for (const Kind kind : kKinds) {
        out << (kind == kKinds[0] ? "{\"" : ",\"") << ValueStore::kindName(kind) << "\":[";
        bool first = true;
        uint64_t cursor = 0;
        for (std::vector<DataPoint> page; !(page = store.entriesAfter(kind, cursor, kPageEntries, kPageBytes)).empty();) {
            for (const DataPoint& dp : page) {
                JsonTextWriter entry;
                DataPointJsonWriter(entry).write(dp);
                std::string written = entry.take();
                // "version" sorts after every member the writer writes: it goes last.
                written.pop_back();
                out << (first ? "" : ",") << written << ",\"version\":\"" << entryVersion(kind, dp) << "\"}";
                first = false;
            }
        }
        out << "]";
    }
    out << "}";
    return builtText(text);
}

// Built once for all who ask while nobody changed an entry or a setting since it began (its text
// holds local times); the values devices and rules write may be a second old in it (the live
// socket carries them). It shows every caller the same entries: the role of the caller changes
// nothing in it.
SharedExport& storeListings(const std::shared_ptr<ValueStore>& store) {
    const std::weak_ptr<const ValueStore> of = store;
    const auto edits = [of] {
        const std::shared_ptr<const ValueStore> current = of.lock();
        return (current ? current->edits() : 0) + configWrites();
    };
    const auto changes = [of] {
        const std::shared_ptr<const ValueStore> current = of.lock();
        return current ? current->changes() : 0;
    };
    return sharedListingOf(store, edits, {"store listings", "store listing failed"}, kLiveValuesAge, changes);
}

void listEntries(ApiRequest& r) {
    const std::shared_ptr<ValueStore> store = r.services.valueStore;
    sendSharedListing(r, storeListings(store), [&] { return buildListing(*store); });
}

}  // namespace

std::shared_ptr<void> holdStoreListingAsItIs(const ApiServices& services) {
    const std::shared_ptr<ValueStore> store = services.valueStore;
    return storeListings(store).holdAsItIs([&] { return buildListing(*store); });
}

bool handleStoreRoutes(ApiRequest& r) {
    if (!r.at(1, "store")) return false;
    const std::size_t n = r.count();
    if (n == 2 && r.is("GET")) {
        listEntries(r);
        return true;
    }
    if (n == 3 && r.is("GET") && r.at(2, "stream")) {
        sendError(r.response, 410, "SSE removed — use /ws + type tolvareen.store.*");
        return true;
    }
    if (n == 3 && r.is("POST")) {
        const std::string& sub = r.seg[2];
        if (sub == "mode" || sub == "code" || sub == "active" || sub == "destination") setSetting(r, sub);
        else if (sub == "log") setLog(r);
        else if (sub == "value") feedValue(r);
        else upsertEntry(r, sub);
        return true;
    }
    if (n == 4 && r.is("POST") && r.at(2, "rule") && r.at(3, "run")) {
        fireRule(r);
        return true;
    }
    if (n == 4 && r.is("DELETE")) {
        removeEntry(r, r.seg[2], r.seg[3]);
        return true;
    }
    return false;
}

}  // namespace tvq
