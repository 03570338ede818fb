/*
 * Ends the presented session on the server, then has the browser drop its cookie and answers with
 * a fixed JSON success.
 */
#include "service/sessions/LogoutHandler.h"

#include "service/sessions/AuthReplies.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/Net/HTTPCookie.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

namespace tvq {

void LogoutHandler::handleRequest(Poco::Net::HTTPServerRequest& request,
                                  Poco::Net::HTTPServerResponse& response) {
    drainRequestBody(request);
    SessionAuth::destroySession(SessionAuth::sessionCookie(request));
    // The session is already gone, so a failure here costs only the cookie's removal, not the
    // logout or its reply.
    try {
        Poco::Net::HTTPCookie cookie(SessionAuth::kCookieName, "");
        cookie.setPath("/");
        cookie.setMaxAge(0);
        response.addCookie(cookie);
    } catch (...) {
    }
    sendAuthJson(response, 200, R"({"ok":true})");
}

}  // namespace tvq
