#include "service/ForbiddenHandler.h"

#include "service/sessions/AuthReplies.h"

#include <Poco/JSON/Object.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <sstream>

namespace tvq {

void ForbiddenHandler::handleRequest(Poco::Net::HTTPServerRequest& request,
                                     Poco::Net::HTTPServerResponse& response) {
    // The body is left unread: the connection closes after the answer, and the HTTP front
    // reads the rest meanwhile, without holding a worker for it.
    std::string body = R"({"error":"forbidden","ok":false})";
    try {
        Poco::JSON::Object obj;
        obj.set("error", error_);
        obj.set("ok", false);
        std::ostringstream out;
        obj.stringify(out);
        body = out.str();
        response.set("Connection", "close");
    } catch (...) {
    }
    sendAuthJson(response, 403, body);
}

}  // namespace tvq
