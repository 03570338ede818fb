#pragma once
// "/health": a fixed JSON answer for monitors, any method.

#include <Poco/Net/HTTPRequestHandler.h>

namespace tvq {

class HealthHandler : public Poco::Net::HTTPRequestHandler {
public:
    void handleRequest(Poco::Net::HTTPServerRequest& request,
                       Poco::Net::HTTPServerResponse& response) override;
};

}  // namespace tvq
