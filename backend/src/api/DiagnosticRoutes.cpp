// Diagnostic routes for device logins.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "nodes/console/DhdControlImpl.h"
#include "nodes/console/DhdRequests.h"
#include "service/JsonFields.h"

namespace tvq {

namespace {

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
    if (port < 1 || port > 65535) {
        sendError(r.response, 400, "port must be 1 to 65535");
        return;
    }
    if (!nodes::isSafeRequestPath(path)) {
        sendError(r.response, 400, "path must start with '/' and hold no blanks or control characters");
        return;
    }
    sendJsonObject(r.response, 200,
                   nodes::DhdControlImpl::probeAuth(ip, static_cast<uint16_t>(port), token, path));
}

} // namespace

bool handleDiagnosticRoutes(ApiRequest& r) {
    if (r.count() == 3 && r.at(1, "_debug") && r.at(2, "dhd-auth-probe") && r.is("POST")) {
        probeDhdAuth(r);
        return true;
    }
    return false;
}

} // namespace tvq
