#pragma once
// Plain-text 404 for paths that nothing serves.

#include <Poco/Net/HTTPRequestHandler.h>

namespace tvq {

class NotFoundHandler : public Poco::Net::HTTPRequestHandler {
public:
    void handleRequest(Poco::Net::HTTPServerRequest& request,
                       Poco::Net::HTTPServerResponse& response) override;
};

}  // namespace tvq
