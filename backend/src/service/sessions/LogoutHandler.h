#pragma once
// "/api/logout": ends the session that the request presents and clears the cookie.

#include <Poco/Net/HTTPRequestHandler.h>

namespace tvq {

class LogoutHandler : public Poco::Net::HTTPRequestHandler {
public:
    void handleRequest(Poco::Net::HTTPServerRequest& request,
                       Poco::Net::HTTPServerResponse& response) override;
};

}  // namespace tvq
