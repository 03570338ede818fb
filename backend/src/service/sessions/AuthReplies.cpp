/*
 * Reads the password from a login request and builds and sends the JSON replies about logins,
 * including the key that says why a login ended. Reading, building and sending catch their own
 * exceptions, so a broken connection or malformed body ends in an empty result, a fallback text or
 * no reply instead of an error in the caller.
 */
#include "service/sessions/AuthReplies.h"

#include "core/OutsideJson.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/JSON/Object.h>
#include <Poco/Net/HTTPResponse.h>

#include <istream>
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

}  // namespace

std::string loginRefusalReason(const std::string& token) {
    const std::string why = SessionAuth::whyEnded(token);
    if (why.empty()) return "login-required";
    for (const EndedReason& known : kEndedReasons)
        if (known.why == why) return known.reason;
    // A why text with no row in kEndedReasons is reported as restarted, so a new one needs its own
    // row to be told apart.
    return "restarted";
}

std::string loginRequiredBody(const std::string& token) {
    try {
        Poco::JSON::Object body;
        const std::string reason = loginRefusalReason(token);
        // Ended for room: the browser's user is told it was not their doing, nor the service's.
        body.set("error", reason == "too-many-logins"
                              ? std::string(kLoginRequired) + ": " + SessionAuth::kWhyTooManyLogins
                              : std::string(kLoginRequired));
        body.set("ok", false);
        body.set("reason", reason);
        std::ostringstream text;
        body.stringify(text);
        return text.str();
    } catch (...) {
        // Written out by hand with the same three members, since building the JSON may be what
        // failed.
        return R"({"error":"login required","ok":false,"reason":"login-required"})";
    }
}

void drainRequestBody(Poco::Net::HTTPServerRequest& request) {
    try {
        std::istream& in = request.stream();
        char buf[8192];
        std::size_t drained = 0;
        // A short last read fails but leaves its count: 10000 bytes arrive as 8192, then 1808,
        // then 0, which ends the loop. The limit is checked before each read, so the total can
        // pass it by less than one buffer.
        while (drained < kMaxDrainBody && (in.read(buf, sizeof buf) || in.gcount() > 0))
            drained += static_cast<std::size_t>(in.gcount());
    } catch (...) {
    }
}

void sendAuthJson(Poco::Net::HTTPServerResponse& response, int status, const std::string& text) {
    try {
        response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
        response.setContentType("application/json; charset=utf-8");
        response.send() << text;
    } catch (...) {
    }
}

std::string readLoginPassword(Poco::Net::HTTPServerRequest& request, bool& tooLarge) {
    tooLarge = false;
    std::string body;
    try {
        // A declared length over the limit is refused before anything is read; the check inside
        // the loop covers bodies that declare none.
        if (request.hasContentLength() &&
            request.getContentLength64() > static_cast<Poco::Int64>(kMaxLoginBody)) {
            tooLarge = true;
            return {};
        }
        std::istream& in = request.stream();
        char buf[8192];
        while (in.read(buf, sizeof buf) || in.gcount() > 0) {
            body.append(buf, static_cast<std::size_t>(in.gcount()));
            if (body.size() > kMaxLoginBody) {
                tooLarge = true;
                return {};
            }
        }
    } catch (...) {
        return {};
    }
    if (body.empty()) return {};
    try {
        Poco::Dynamic::Var root = parseOutsideJson(body);
        Poco::JSON::Object::Ptr obj = root.extract<Poco::JSON::Object::Ptr>();
        if (!obj || !obj->has("password")) return {};
        // convert also accepts a number, so {"password":1234} gives "1234". An empty password
        // looks the same to the caller as a missing one.
        return obj->get("password").convert<std::string>();
    } catch (...) {
        return {};
    }
}

}  // namespace tvq
