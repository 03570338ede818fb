// health, me and password routes.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "service/JsonFields.h"
#include "service/sessions/Caller.h"
#include "service/sessions/PasswordAttempts.h"
#include "service/sessions/Roles.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/JSON/Object.h>

namespace tvq {

namespace {

// An exception thrown while logging is swallowed, so a password that is already stored is still
// answered as a success.
void logInfo(const ApiRequest& r, const std::string& text) {
    try {
        r.services.logger->information(text);
    } catch (...) {
    }
}

// Answers 200 even to a caller who is not admitted: a client learns from the members, not from the
// status, whether it must log in.
void replyMe(ApiRequest& r) {
    const Caller caller = callerOf(r.request);
    const bool authed = caller.admitted();
    Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
    obj->set("authed", authed);
    obj->set("local", caller.thisMachine);
    obj->set("loginRequired", SessionAuth::passwordSet());
    obj->set("needsPassword", caller.blockedWithoutPassword());
    // A caller who is not let in has no role here, whatever the default for those who are.
    obj->set("role", std::string(roleName(authed ? caller.role : Role::None)));
    obj->set("user", caller.user);
    sendJsonObject(r.response, 200, obj);
}

void replyPasswordState(ApiRequest& r) {
    // Read once for both members, so they cannot disagree within one reply.
    const bool set = SessionAuth::passwordSet();
    Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
    obj->set("loginRequired", set);
    obj->set("ok", true);
    obj->set("passwordSet", set);
    sendJsonObject(r.response, 200, obj);
}

// The current password is asked for only when the caller is not on loopback and a password is set;
// each refusal returns before setPassword, leaving the old one in force.
void changePassword(ApiRequest& r) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) {
        sendError(r.response, 400, "json body required");
        return;
    }
    // A browser left logged in elsewhere must not be enough to take the password over.
    if (!SessionAuth::isLoopback(r.request) && SessionAuth::passwordSet()) {
        const std::string current = jsonStringOr(body, "currentPassword", "");
        // A missing member reads as empty too and is refused here, so it never reaches
        // attemptPassword.
        if (current.empty()) {
            sendError(r.response, 403, "current password required");
            return;
        }
        Poco::Logger& logger = r.services.logger ? *r.services.logger : Poco::Logger::get("Application");
        const PasswordAttempt attempt = attemptPassword(r.request, current, logger);
        // Tested before the result: an attempt that must wait is told so, not that its password
        // was wrong.
        if (attempt.retryAfter > 0) {
            sendAttemptRefused(r.response, attempt);
            return;
        }
        if (!attempt.ok) {
            sendError(r.response, 403, "current password wrong");
            return;
        }
    }
    // An empty password is passed on as well: it clears the password, as the log text below says.
    const std::string password = jsonStringOr(body, "password", "");
    if (!SessionAuth::setPassword(password)) {
        sendError(r.response, 500, "could not persist password");
        return;
    }
    logInfo(r, password.empty() ? "Remote access DISABLED (password cleared)"
                                : "Remote access enabled (password set)");
    // Reads the state anew, so the reply shows what holds after the change.
    replyPasswordState(r);
}

}  // namespace

bool handleSessionRoutes(ApiRequest& r) {
    // Neither method nor segment count is tested, so a POST or a longer path under health gets the
    // same answer.
    if (r.at(1, "health")) {
        sendJsonText(r.response, 200, R"({"status":"ok"})");
        return true;
    }
    if (r.is("GET") && r.at(1, "me")) {
        replyMe(r);
        return true;
    }
    // The short path must end at password, while the one under auth may carry further segments.
    const bool passwordPath = (r.count() == 2 && r.at(1, "password")) ||
                              (r.count() >= 3 && r.at(1, "auth") && r.at(2, "password"));
    if (passwordPath && r.is("GET")) {
        replyPasswordState(r);
        return true;
    }
    if (passwordPath && r.is("POST")) {
        changePassword(r);
        return true;
    }
    return false;
}

}  // namespace tvq
