#include "service/sessions/UnauthorizedHandler.h"

#include "service/sessions/AuthReplies.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/JSON/Object.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <sstream>
#include <string_view>

namespace tvq {

namespace {

// The key a browser tells the cases apart by, for each way a login ends.
struct EndedReason {
    std::string_view why;
    const char* reason;
};
constexpr EndedReason kEndedReasons[] = {
    {SessionAuth::kWhyLoggedOut, "logged-out"},
    {SessionAuth::kWhyPasswordChanged, "password-changed"},
    {SessionAuth::kWhyPasswordCleared, "cleared"},
    {SessionAuth::kWhyExpired, "expired"},
    {SessionAuth::kWhyTooManyLogins, "too-many-logins"},
    {SessionAuth::kWhyRestarted, "restarted"},
};

// {"error", "ok": false, "reason"}: without a session cookie "login required"; with one whose
// session ended, the words the browser's live connection was closed with ("login ended: "
// and why).
std::string refusalBody(const Poco::Net::HTTPServerRequest& request) {
    std::string error = "login required";
    std::string reason = "login-required";
    const std::string why = SessionAuth::whyEnded(SessionAuth::sessionCookie(request));
    if (!why.empty()) {
        error = "login ended: " + why;
        reason = "restarted";
        for (const EndedReason& known : kEndedReasons)
            if (known.why == why) reason = known.reason;
    }
    Poco::JSON::Object body;
    body.set("error", error);
    body.set("ok", false);
    body.set("reason", reason);
    std::ostringstream text;
    body.stringify(text);
    return text.str();
}

}  // namespace

void UnauthorizedHandler::handleRequest(Poco::Net::HTTPServerRequest& request,
                                        Poco::Net::HTTPServerResponse& response) {
    // The body is left unread: the connection closes after the answer, and the HTTP front
    // reads the rest meanwhile, without holding a worker for it.
    try {
        response.set("Connection", "close");
    } catch (...) {
    }
    if (needsPassword_) {
        sendAuthJson(response, 403, R"({"ok":false,"error":"Set a password for LAN/WAN login"})");
        return;
    }
    std::string body;
    try {
        body = refusalBody(request);
    } catch (...) {
        body = R"({"error":"login required","ok":false,"reason":"login-required"})";
    }
    sendAuthJson(response, 401, body);
}

}  // namespace tvq
