#pragma once
// "/api/manifest": describes the service as a plug-in view for a host application.

#include <Poco/Net/HTTPRequestHandler.h>

namespace tvq {

class ManifestHandler : public Poco::Net::HTTPRequestHandler {
public:
    void handleRequest(Poco::Net::HTTPServerRequest& request,
                       Poco::Net::HTTPServerResponse& response) override;
};

}  // namespace tvq
