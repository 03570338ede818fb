#include "service/sessions/LoginHandler.h"

#include "service/sessions/AuthReplies.h"
#include "service/sessions/Caller.h"
#include "service/sessions/DeviceCookie.h"
#include "service/sessions/PasswordAttempts.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/Net/HTTPCookie.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

namespace tvq {

namespace {

std::string clientText(const Poco::Net::HTTPServerRequest& request) {
    try {
        return request.clientAddress().toString();
    } catch (...) {
        return "?";
    }
}

}  // namespace

void LoginHandler::handleRequest(Poco::Net::HTTPServerRequest& request,
                                 Poco::Net::HTTPServerResponse& response) {
    bool tooLarge = false;
    const std::string password = readLoginPassword(request, tooLarge);
    if (tooLarge) {
        response.set("Connection", "close");
        sendAuthJson(response, 413,
                     "{\"ok\":false,\"error\":\"request body too large (at most " + std::to_string(kMaxLoginBody) +
                         " bytes)\"}");
        return;
    }
    if (SessionAuth::blockedWithoutPassword(request)) {
        sendAuthJson(response, 403, R"({"ok":false,"error":"Set a password for LAN/WAN login"})");
        return;
    }
    if (request.getMethod() != Poco::Net::HTTPRequest::HTTP_POST) {
        // Only a posted password is a login try: a link or a reload counts for nothing.
        response.set("Allow", Poco::Net::HTTPRequest::HTTP_POST);
        sendAuthJson(response, 405, R"({"ok":false,"error":"method not allowed: log in with POST"})");
        return;
    }
    const PasswordAttempt attempt = attemptPassword(request, password, logger_);
    if (attempt.retryAfter > 0) {
        sendAttemptRefused(response, attempt);
        return;
    }
    if (!attempt.ok) {
        try {
            logger_.warning("Failed UI login from " + clientText(request));
        } catch (...) {
        }
        sendAuthJson(response, 401, R"({"ok":false,"error":"wrong password"})");
        return;
    }
    // One browser, one login: a browser that still holds a live session (another tab logged
    // in) continues it, so a logout in any tab ends the login of every tab.
    // Sessions and devices count against the client that logged them in: its logins end only its
    // own oldest ones.
    const std::string client = lockOutKeyOf(request);
    std::string token = SessionAuth::sessionCookie(request);
    if (!SessionAuth::sessionLive(token)) token = SessionAuth::createSession(client);
    if (token.empty()) {
        sendAuthJson(response, 500, R"({"ok":false,"error":"session create failed"})");
        return;
    }
    try {
        Poco::Net::HTTPCookie cookie(SessionAuth::kCookieName, token);
        cookie.setPath("/");
        cookie.setHttpOnly(true);
        cookie.setSameSite(Poco::Net::HTTPCookie::SAME_SITE_LAX);
        cookie.setMaxAge(SessionAuth::kSessionLifetimeSeconds);
        response.addCookie(cookie);
        // Renewed at each login: the browser's next login keeps its place beside a guessing crowd.
        response.addCookie(DeviceCookie::renew(request, client));
    } catch (const std::exception& e) {
        try {
            logger_.warning(std::string("Set session cookie failed: ") + e.what());
        } catch (...) {
        }
    } catch (...) {
    }
    try {
        logger_.information("Login ok from " + clientText(request));
    } catch (...) {
    }
    sendAuthJson(response, 200, R"({"ok":true})");
}

}  // namespace tvq
