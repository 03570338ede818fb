// Diagnostic routes for device logins.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/RouteSupport.h"
#include "core/DeviceWaitBound.h"
#include "core/InputChecks.h"
#include "nodes/console/DhdControlImpl.h"
#include "nodes/console/DhdRequests.h"
#include "nodes/video/ObsProtocol.h"
#include "service/JsonFields.h"

namespace tvq {

namespace {

// The probes share one device's share of the workers parked on devices: whatever they ask, a
// flood of them never takes the threads of the nodes' devices.
const char kAuthProbes = 0;

void probeDhdAuth(ApiRequest& r) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) {
        sendError(r.response, 400, "json body required");
        return;
    }
    const std::string ip = jsonStringOr(body, "ip", "");
    const long long port = jsonIntOr(body, "port", 80);
    const std::string token = jsonStringOr(body, "token", "");
    const std::string path = jsonStringOr(body, "path", "/api/ws");
    if (ip.empty()) {
        sendError(r.response, 400, "ip required");
        return;
    }
    if (const std::string bad = checkText("ip", ip, TextKind::Host); !bad.empty()) {
        sendError(r.response, 400, bad);
        return;
    }
    if (port < 1 || port > 65535) {
        sendError(r.response, 400, "port must be 1 to 65535");
        return;
    }
    if (!nodes::isSafeRequestPath(path)) {
        sendError(r.response, 400, "path must start with '/' and hold no blanks or control characters");
        return;
    }
    // The probe waits on the device: the worker parks meanwhile.
    std::string refusal;
    const DeviceWaitBound::Parking parked = DeviceWaitBound::httpWorkers().park(&kAuthProbes, refusal);
    if (!parked) {
        r.response.set("Retry-After", "1");
        sendError(r.response, 503, refusal);
        return;
    }
    sendJsonObject(r.response, 200,
                   nodes::DhdControlImpl::probeAuth(ip, static_cast<uint16_t>(port), token, path));
}

// The answer an OBS Studio node would give to an authentication challenge, for checking a
// password against what OBS expects.
void replyObsAuth(ApiRequest& r) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) {
        sendError(r.response, 400, "json body required");
        return;
    }
    const std::string password = jsonStringOr(body, "password", "");
    const std::string salt = jsonStringOr(body, "salt", "");
    const std::string challenge = jsonStringOr(body, "challenge", "");
    Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
    obj->set("authResponse", nodes::computeObsAuth(password, salt, challenge));
    obj->set("ok", true);
    sendJsonObject(r.response, 200, obj);
}

} // namespace

bool handleDiagnosticRoutes(ApiRequest& r) {
    if (r.count() == 3 && r.at(1, "_debug") && r.at(2, "dhd-auth-probe") && r.is("POST")) {
        probeDhdAuth(r);
        return true;
    }
    if (r.count() >= 3 && r.at(1, "_debug") && r.at(2, "obs-auth") && r.is("POST")) {
        replyObsAuth(r);
        return true;
    }
    return false;
}

} // namespace tvq
