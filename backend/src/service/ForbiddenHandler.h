#pragma once
// Refuses a request with 403 and a JSON error text, closing the connection. Used for requests
// from foreign web pages (Origin) and for foreign Host names on loopback requests.

#include <Poco/Net/HTTPRequestHandler.h>

#include <string>

namespace tvq {

class ForbiddenHandler : public Poco::Net::HTTPRequestHandler {
public:
    explicit ForbiddenHandler(std::string error) : error_(std::move(error)) {}
    void handleRequest(Poco::Net::HTTPServerRequest& request,
                       Poco::Net::HTTPServerResponse& response) override;

private:
    std::string error_;
};

}  // namespace tvq
