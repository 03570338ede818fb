#pragma once
// The REST dispatcher: every request under "/api" that the HTTP front hands over. It splits the
// path, applies the admin gate to writing methods, tries the route families in their fixed
// order, turns exceptions into JSON error replies and answers 404 when nothing matched.

#include "api/ApiRequest.h"
#include "api/ApiServices.h"
#include "service/front/LargeBodyGate.h"

#include <Poco/Logger.h>
#include <Poco/Net/HTTPRequestHandler.h>

#include <memory>

namespace tvq {

class ApiHandler : public Poco::Net::HTTPRequestHandler, public ReadsLargeBodies {
public:
    ApiHandler(std::shared_ptr<Database> database, std::shared_ptr<GlobalVars> globalVars,
               std::shared_ptr<NodeManager> nodeManager, std::shared_ptr<RuleEngine> ruleEngine,
               SyslogServer* syslogServer, std::shared_ptr<ValueStore> valueStore,
               DiscoveryService* discoveryService, DanteController* danteController,
               LivewireController* livewireController, Poco::Logger& logger);

    void handleRequest(Poco::Net::HTTPServerRequest& request,
                       Poco::Net::HTTPServerResponse& response) override;

protected:
    // Tries the route families in order; true when one answered.
    virtual bool route(ApiRequest& r);

private:
    ApiServices services_;
};

}  // namespace tvq
