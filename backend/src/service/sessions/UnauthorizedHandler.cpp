#include "service/sessions/UnauthorizedHandler.h"

#include "service/sessions/AuthReplies.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

namespace tvq {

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
    // Why the login ended goes in "reason"; the error is the same for every case.
    std::string token;
    try {
        token = SessionAuth::sessionCookie(request);
    } catch (...) {
    }
    sendAuthJson(response, 401, loginRequiredBody(token));
}

}  // namespace tvq
