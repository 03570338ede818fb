// Update check and update run.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/RouteSupport.h"
#include "service/UpdateCheck.h"

#include <Poco/Message.h>

namespace tvq {

namespace {

// A failed check is still answered with 200: the failure travels in the "error" member, so a
// caller has to look there and not at the status.
void replyCheck(ApiRequest& r) {
    const UpdateInfo info = checkForUpdate();
    Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
    obj->set("available", info.available);
    obj->set("current", info.current);
    obj->set("error", info.error);
    obj->set("latest", info.latest);
    obj->set("sha256", info.sha256);
    obj->set("url", info.url);
    sendJsonObject(r.response, 200, obj);
}

// The check runs again here, and the body supplies nothing, so the installer gets the url and
// sha256 of one fresh answer and never values a client sent.
void runUpdate(ApiRequest& r) {
    (void)parseJsonBody(r.request);  // read and ignored
    const UpdateInfo info = checkForUpdate();
    // Asked before `available`, so a check that failed is answered as 502 and not as "already up
    // to date".
    if (!info.error.empty()) return sendError(r.response, 502, info.error);
    if (!info.available) return sendError(r.response, 400, "already up to date");
    const std::string error = installUpdate(info.url, info.sha256);
    if (!error.empty()) {
        logQuietly(r, Poco::Message::PRIO_WARNING, "Update failed: " + error);
        return sendError(r.response, 500, error);
    }
    // Success means that installUpdate returned no error; the reply does not say that the new
    // version runs.
    logQuietly(r, Poco::Message::PRIO_INFORMATION, "Update installer launched for " + info.latest);
    sendJsonText(r.response, 200, R"({"ok":true})");
}

}  // namespace

bool handleUpdateRoutes(ApiRequest& r) {
    if (!(r.count() >= 3 && r.at(1, "update"))) return false;
    if (r.is("GET") && r.at(2, "check")) {
        replyCheck(r);
        return true;
    }
    if (r.is("POST") && r.at(2, "run")) {
        runUpdate(r);
        return true;
    }
    return false;
}

}  // namespace tvq
