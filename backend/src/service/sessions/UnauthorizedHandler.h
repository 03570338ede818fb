#pragma once
// Answers an API or WebSocket request that was not admitted: 403 while remote access is closed
// (no password set), 401 when a login is needed.

#include <Poco/Net/HTTPRequestHandler.h>

namespace tvq {

class UnauthorizedHandler : public Poco::Net::HTTPRequestHandler {
public:
    explicit UnauthorizedHandler(bool needsPassword) : needsPassword_(needsPassword) {}
    void handleRequest(Poco::Net::HTTPServerRequest& request,
                       Poco::Net::HTTPServerResponse& response) override;

private:
    bool needsPassword_;
};

}  // namespace tvq
