// The collected syslog messages and the receiver's on/off switch.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/RouteSupport.h"
#include "api/SharedListings.h"
#include "core/InputChecks.h"
#include "core/PocoJsonText.h"
#include "facility/SyslogServer.h"
#include "storage/Database.h"

#include <string>
#include <vector>

namespace tvq {

namespace {

constexpr int kDefaultSyslogPort = 514;

void replyState(ApiRequest& r) {
    SyslogServer* syslog = r.services.syslogServer;
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("enabled", syslog ? syslog->isRunning() : false);
    reply->set("ok", true);
    reply->set("port", syslog ? syslog->port() : kDefaultSyslogPort);
    sendJsonObject(r.response, 200, reply);
}

// Newest first, read a page of entries at a time so the build never keeps receiving waiting;
// the text in pieces of 1 MiB. Entries that arrive while it is built are not in it.
BuiltExport buildListing(const SyslogServer& syslog) {
    constexpr std::size_t kPageEntries = 64;
    uint64_t cursor = SyslogServer::kNewest;
    std::vector<SyslogServer::Entry> page;
    std::size_t next = 0;
    PocoJsonText text;
    return builtJsonArray([&](std::string& entry) {
        if (next == page.size()) {
            page = syslog.entriesBefore(cursor, kPageEntries);
            next = 0;
            if (page.empty()) return false;
        }
        SyslogServer::writeEntry(page[next++], text);
        text.moveTo(entry);
        return true;
    });
}

// Built once for all who ask until an entry arrives: a full syslog is megabytes.
void listEntries(ApiRequest& r) {
    const SyslogServer* syslog = r.services.syslogServer;
    if (!syslog) return sendJsonText(r.response, 200, "[]");
    // Its version is asked only by callers that found the listing through the live server.
    SharedExport& listings = sharedListingOf(
        syslog->lifetime(), [syslog] { return syslog->added(); }, {"syslog listings", "syslog listing failed"});
    sendSharedListing(r, listings, [syslog] { return buildListing(*syslog); });
}

void switchReceiver(ApiRequest& r) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    if (const std::string bad = checkMembers(body, kSwitchRules); !bad.empty())
        return sendError(r.response, 400, bad);
    const bool enabled = jsonBool(body, "enabled").value_or(false);
    SyslogServer* syslog = r.services.syslogServer;
    if (!syslog) return sendError(r.response, 503, "syslog server unavailable");
    const bool wasRunning = syslog->isRunning();
    if (enabled) syslog->start();
    else syslog->stop();
    const bool running = syslog->isRunning();
    if (!persisted(r, r.services.database->setSetting("syslog.enabled", running ? "1" : "0"), "setSetting")) {
        // Not stored: the receiver runs as the stored setting says.
        if (running != wasRunning) wasRunning ? syslog->start() : syslog->stop();
        return;
    }
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("enabled", running);
    // Name the port the server really tried, not the standard one.
    if (enabled && !running) reply->set("error", "could not bind UDP/" + std::to_string(syslog->port()));
    reply->set("ok", true);
    sendJsonObject(r.response, 200, reply);
}

}  // namespace

bool handleSyslogRoutes(ApiRequest& r) {
    if (!r.at(1, "syslog")) return false;
    if (r.count() == 3 && r.at(2, "enabled")) {
        if (r.is("GET")) {
            replyState(r);
            return true;
        }
        if (r.is("POST")) {
            switchReceiver(r);
            return true;
        }
    }
    if (r.is("GET")) {
        listEntries(r);
        return true;
    }
    return false;
}

}  // namespace tvq
