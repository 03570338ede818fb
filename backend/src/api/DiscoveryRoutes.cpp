// Network-audio discovery (switches, interface choice, recent packets) and Livewire routes.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/NicList.h"
#include "api/RouteSupport.h"
#include "core/InputChecks.h"
#include "facility/DanteController.h"
#include "facility/DiscoveryService.h"
#include "facility/LivewireController.h"
#include "service/JsonFields.h"
#include "storage/Database.h"

#include <mutex>

namespace tvq {

namespace {

// Answers the discovery and Livewire paths: listener state with recent packets, the listener
// switches, the interface choice, clearing, and Livewire routing. A switch or interface change
// takes settingsMutex, stores the setting, applies it to the running service and releases the lock
// before building its reply; if storing fails, the request ends with the running state as it was.
// Services arrive as pointers that may be null, and each is tested before use.
// handleDiscoveryRoutes can return false for a path it does not know, while handleLivewireRoutes
// replies to everything it is given.
constexpr size_t kPacketsShown = 256;

// A switch or interface change and its stored setting happen together: two requests at once
// must not leave the running state and the one restored at the next start different.
std::mutex settingsMutex;

// Stored before the running state changes: a setting the database did not take changes nothing.
bool storeSetting(ApiRequest& r, const std::string& key, const std::string& value) {
    // Running without a database counts as success: the change still takes effect, but nothing is
    // kept for the next start.
    if (!r.services.database) return true;
    // Callers return without replying when this gives false, so answering a failed write is left
    // to persisted.
    return persisted(r, r.services.database->setSetting(key, value), "setSetting");
}

void setFlags(Poco::JSON::Object::Ptr& json, const DiscoveryService& discovery) {
    json->set("dante", discovery.danteEnabled());
    json->set("livewire", discovery.livewireEnabled());
    json->set("mdns", discovery.mdnsEnabled());
    json->set("sap", discovery.sapEnabled());
}

void replyDiscoveryState(ApiRequest& r, const DiscoveryService& discovery) {
    Poco::JSON::Array::Ptr packets = new Poco::JSON::Array;
    for (const DiscoveryService::Packet& p : discovery.recentPackets(kPacketsShown))
        packets->add(DiscoveryService::packetToJson(p));
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    setFlags(reply, discovery);
    reply->set("packets", packets);
    sendJsonObject(r.response, 200, reply);
}

void switchListener(ApiRequest& r, DiscoveryService& discovery, const std::string& name) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    if (const std::string bad = checkMembers(body, kSwitchRules); !bad.empty())
        return sendError(r.response, 400, bad);
    const bool enabled = jsonBool(body, "enabled").value_or(false);
    // Taken only after the body has passed its checks, so a refused request never waits here. It
    // must cover both the store and the setter: otherwise one request could store "1", another
    // store and apply "0", and the first then switch the listener on against the stored "0".
    std::unique_lock<std::mutex> settings(settingsMutex);
    if (!storeSetting(r, "discovery." + name, enabled ? "1" : "0")) return;
    // The last branch takes every name not tested before it. That holds because
    // handleDiscoveryRoutes passes only its four listed names; a fifth added there without a
    // branch here would switch Dante.
    if (name == "sap") discovery.setSapEnabled(enabled);
    else if (name == "livewire") discovery.setLivewireEnabled(enabled);
    else if (name == "mdns") discovery.setMdnsEnabled(enabled);
    else discovery.setDanteEnabled(enabled);
    // The flags in the reply are read after the release, so they show the state at that moment,
    // including a change another request has just made.
    settings.unlock();
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    setFlags(reply, discovery);
    reply->set("ok", true);
    sendJsonObject(r.response, 200, reply);
}

// Stores the address, then restarts each controller that is present. A failed restart does not
// undo the stored setting: the reply still has ok true, and the failure shows only in warnings.
void changeInterface(ApiRequest& r) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    const std::string ip = jsonStringOr(body, "ip", "");
    // The controllers pin their sockets to this address: only one this machine has.
    if (!ip.empty() && !isInterfaceAddress(ip))
        return sendError(r.response, 400, "ip must be empty or an IPv4 address of this machine's network interfaces");
    Poco::JSON::Array::Ptr warnings = new Poco::JSON::Array;
    std::unique_lock<std::mutex> settings(settingsMutex);
    if (!storeSetting(r, "discovery.interface", ip)) return;
    if (DanteController* dante = r.services.danteController) {
        // Starting from false lets a thrown exception and a start that returns false end in the
        // same warning.
        bool ok = false;
        try {
            dante->stop();
            dante->setInterface(ip);
            dante->setRavennaInterface("");
            ok = dante->start();
        } catch (...) {
        }
        if (!ok) warnings->add(std::string("dante: restart on new interface failed, controller stopped"));
    }
    // Each controller has its own try block, so Livewire is restarted even when Dante failed, and
    // a reply can carry both warnings.
    if (LivewireController* livewire = r.services.livewireController) {
        bool ok = false;
        try {
            livewire->stop();
            livewire->setInterface(ip);
            ok = livewire->start();
        } catch (...) {
        }
        if (!ok) warnings->add(std::string("livewire: restart on new interface failed, controller stopped"));
    }
    settings.unlock();
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("ip", ip);
    reply->set("ok", true);
    if (warnings->size() > 0) reply->set("warnings", warnings);
    sendJsonObject(r.response, 200, reply);
}

// The status is 200 even when ok is false, so a client has to read the field to learn that a
// Livewire route was not made.
void replyOk(ApiRequest& r, bool ok) {
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("ok", ok);
    sendJsonObject(r.response, 200, reply);
}

constexpr TextRule kLivewireRouteRules[] = {{"rxDevice", TextKind::Host}, {"streamIp", TextKind::Host}};

void routeLivewire(ApiRequest& r, LivewireController& livewire) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    const std::string bad = checkMembers(body, kLivewireRouteRules);
    if (!bad.empty()) return sendError(r.response, 400, bad);
    const std::string rxDevice = jsonStringOr(body, "rxDevice", "");
    const long long rxPort = jsonIntOr(body, "rxPort", 0);
    const std::string streamIp = jsonStringOr(body, "streamIp", "");
    // A missing rxPort reads as 0 and is refused here together with negative values. streamIp may
    // be empty and is passed on as it is.
    if (rxDevice.empty() || rxPort <= 0) return sendError(r.response, 400, "rxDevice/rxPort required");
    // Clamped before narrowing, because a plain cast keeps only the low 32 bits: 4294967297 would
    // turn into port 1 and address the wrong one, whereas here it becomes 2147483647.
    const int port = rxPort > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(rxPort);
    replyOk(r, livewire.route(rxDevice, port, streamIp));
}

}  // namespace

bool handleDiscoveryRoutes(ApiRequest& r) {
    DiscoveryService* discovery = r.services.discoveryService;
    if (!discovery) {
        sendError(r.response, 503, "discovery off");
        return true;
    }
    if (r.is("GET") && r.count() == 2) {
        replyDiscoveryState(r, *discovery);
        return true;
    }
    if (r.count() != 3) return false;
    if (r.is("GET") && r.at(2, "stream")) {
        sendError(r.response, 410, "SSE removed — use /ws + type tolvareen.discovery.*");
        return true;
    }
    if (!r.is("POST")) return false;
    // This list also limits which setting keys can be written, since the matched name becomes part
    // of the key, as in "discovery.sap".
    for (const char* name : {"sap", "mdns", "dante", "livewire"}) {
        if (r.at(2, name)) {
            switchListener(r, *discovery, name);
            return true;
        }
    }
    if (r.at(2, "interface")) {
        changeInterface(r);
        return true;
    }
    if (r.at(2, "clear")) {
        // Needs no settingsMutex, as no stored setting goes with it.
        discovery->clear();
        replyOk(r, true);
        return true;
    }
    return false;
}

bool handleLivewireRoutes(ApiRequest& r) {
    LivewireController* livewire = r.services.livewireController;
    if (!livewire) sendError(r.response, 503, "livewire off");
    else if (r.is("GET") && r.count() == 3 && r.at(2, "devices")) {
        sendJsonText(r.response, 200, LivewireController::devicesJsonText(livewire->devices(), true));
    } else if (r.is("POST") && r.count() == 3 && r.at(2, "route")) routeLivewire(r, *livewire);
    else sendError(r.response, 404, "unknown livewire route");
    return true;
}

}  // namespace tvq
