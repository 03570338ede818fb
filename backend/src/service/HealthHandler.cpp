/*
 * Answers without looking at the request or at any other part of the service, so "ok" means only
 * that a request reached a handler.
 */
#include "service/HealthHandler.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <iostream>

namespace tvq {

void HealthHandler::handleRequest(Poco::Net::HTTPServerRequest&,
                                  Poco::Net::HTTPServerResponse& response) {
    try {
        response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_OK);
        response.setContentType("application/json; charset=utf-8");
        // Headers must be set before send(), which writes them out; "no-store" keeps a cache from
        // replaying an old "ok".
        response.set("Cache-Control", "no-store");
        response.send() << R"({"status":"ok","service":"tolvareen"})";
    } catch (const Poco::Exception& e) {
        std::cerr << "HealthHandler failed: " << e.displayText() << '\n';
    } catch (...) {
        std::cerr << "HealthHandler failed (unknown)." << '\n';
    }
}

}  // namespace tvq
