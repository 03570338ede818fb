#pragma once
// "/api/login": checks the UI password and hands out the session cookie.

#include <Poco/Logger.h>
#include <Poco/Net/HTTPRequestHandler.h>

namespace tvq {

class LoginHandler : public Poco::Net::HTTPRequestHandler {
public:
    explicit LoginHandler(Poco::Logger& logger) : logger_(logger) {}
    void handleRequest(Poco::Net::HTTPServerRequest& request,
                       Poco::Net::HTTPServerResponse& response) override;

private:
    Poco::Logger& logger_;
};

}  // namespace tvq
