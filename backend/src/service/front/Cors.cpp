/*
 * Lets a browser page from another origin read the front's replies, if that origin passes one
 * check. A process-wide flag, whose start value the build sets, gates that check. Both handlers
 * add their headers through the same step, so a preflight and the request after it follow one
 * rule.
 */
#include "service/front/Cors.h"

#include <Poco/Exception.h>

#include <atomic>
#include <iostream>

namespace tvq {

namespace cors {

namespace {

#ifdef TVQ_DEV_ORIGIN
std::atomic<bool> devOrigins{true};
#else
std::atomic<bool> devOrigins{false};
#endif

}  // namespace

bool devOriginsAllowed() {
    return devOrigins.load();
}

void allowDevOrigins(bool allow) {
    devOrigins.store(allow);
}

bool isAllowedOrigin(const std::string& origin) {
    return devOrigins.load() && (origin == "http://localhost:5173" || origin == "http://127.0.0.1:5173");
}

void applyHeaders(const Poco::Net::HTTPServerRequest& request,
                  Poco::Net::HTTPServerResponse& response) {
    try {
        if (!request.has("Origin")) return;
        const std::string& origin = request.get("Origin");
        if (!isAllowedOrigin(origin)) return;
        // The origin is echoed, not "*", because browsers refuse the wildcard on requests with
        // credentials.
        response.set("Access-Control-Allow-Origin", origin);
        response.set("Access-Control-Allow-Credentials", "true");
        response.set("Vary", "Origin");
    } catch (const Poco::Exception& e) {
        std::cerr << "cors::applyHeaders failed: " << e.displayText() << '\n';
    } catch (...) {
    }
}

}  // namespace cors

void CorsWrapper::handleRequest(Poco::Net::HTTPServerRequest& request,
                                Poco::Net::HTTPServerResponse& response) {
    // Set before the inner handler runs, since headers added after it sends its reply would be
    // lost.
    cors::applyHeaders(request, response);
    if (inner_) inner_->handleRequest(request, response);
}

void CorsPreflightHandler::handleRequest(Poco::Net::HTTPServerRequest& request,
                                         Poco::Net::HTTPServerResponse& response) {
    try {
        // A refused origin still gets the 204, but without Access-Control-Allow-Origin the browser
        // blocks the real request.
        cors::applyHeaders(request, response);
        std::string methods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";
        std::string headers = "Content-Type, Authorization";
        try {
            if (request.has("Access-Control-Request-Method"))
                methods = request.get("Access-Control-Request-Method");
            if (request.has("Access-Control-Request-Headers"))
                headers = request.get("Access-Control-Request-Headers");
        } catch (...) {
        }
        response.set("Access-Control-Allow-Methods", methods);
        response.set("Access-Control-Allow-Headers", headers);
        // Seconds a browser may reuse this answer before it asks again.
        response.set("Access-Control-Max-Age", "600");
        response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NO_CONTENT);
        response.setContentLength(0);
        response.send();
    } catch (const Poco::Exception& e) {
        std::cerr << "CorsPreflightHandler failed: " << e.displayText() << '\n';
    } catch (...) {
    }
}

}  // namespace tvq
