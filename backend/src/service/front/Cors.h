#pragma once
// Cross-origin rules of the HTTP front. The product serves its web app itself, so no other
// origin gets CORS replies. A development build (-DTVQ_DEV_ORIGIN=ON) also accepts the two
// origins of the web app's development server on this machine; the list is fixed on purpose.

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <string>

namespace tvq {

namespace cors {

// One of the development server's origins while those are accepted.
bool isAllowedOrigin(const std::string& origin);

// Whether the development server's origins are accepted: the build option's choice unless a
// test changes it.
bool devOriginsAllowed();
void allowDevOrigins(bool allow);

// Adds the CORS reply headers when the request comes from an allowed origin; never throws.
void applyHeaders(const Poco::Net::HTTPServerRequest& request,
                  Poco::Net::HTTPServerResponse& response);

}  // namespace cors

// Applies the CORS headers, then runs the wrapped handler (owned, may be null).
class CorsWrapper : public Poco::Net::HTTPRequestHandler {
public:
    explicit CorsWrapper(Poco::Net::HTTPRequestHandler* inner) : inner_(inner) {}
    ~CorsWrapper() override { delete inner_; }
    CorsWrapper(const CorsWrapper&) = delete;
    CorsWrapper& operator=(const CorsWrapper&) = delete;
    void handleRequest(Poco::Net::HTTPServerRequest& request,
                       Poco::Net::HTTPServerResponse& response) override;
    const Poco::Net::HTTPRequestHandler* inner() const { return inner_; }

private:
    Poco::Net::HTTPRequestHandler* inner_;
};

// Answers an "OPTIONS" preflight with 204 on every path, before any login test.
class CorsPreflightHandler : public Poco::Net::HTTPRequestHandler {
public:
    void handleRequest(Poco::Net::HTTPServerRequest& request,
                       Poco::Net::HTTPServerResponse& response) override;
};

}  // namespace tvq
