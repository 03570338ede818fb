#pragma once
// The HTTP front's routing point: logs each request line, answers CORS preflights, refuses
// requests that are not admitted and hands the rest to login, logout, the WebSocket hub, the
// REST dispatcher, the fixed JSON handlers or the embedded web application.

#include <Poco/Logger.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Util/AbstractConfiguration.h>

#include <memory>

namespace tvq {

class Database;
class GlobalVars;
class NodeManager;
class RuleEngine;
class SyslogServer;
class ValueStore;
class DiscoveryService;
class DanteController;
class LivewireController;
class WsRegistry;
class WsStoreSnapshot;
class MonitorService;

class RequestHandlerFactory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    RequestHandlerFactory(const Poco::Util::AbstractConfiguration& config, Poco::Logger& logger,
                          std::shared_ptr<Database> database,
                          std::shared_ptr<GlobalVars> globalVars,
                          std::shared_ptr<NodeManager> nodeManager,
                          std::shared_ptr<RuleEngine> ruleEngine, SyslogServer* syslogServer,
                          std::shared_ptr<ValueStore> valueStore,
                          DiscoveryService* discoveryService, DanteController* danteController,
                          LivewireController* livewireController,
                          std::shared_ptr<WsRegistry> wsRegistry, MonitorService* monitorService);

    Poco::Net::HTTPRequestHandler* createRequestHandler(
        const Poco::Net::HTTPServerRequest& request) override;

private:
    Poco::Net::HTTPRequestHandler* createWsHandler();

    Poco::Logger& logger_;
    bool logRequests_ = true;
    std::shared_ptr<Database> database_;
    std::shared_ptr<GlobalVars> globalVars_;
    std::shared_ptr<NodeManager> nodeManager_;
    std::shared_ptr<RuleEngine> ruleEngine_;
    SyslogServer* syslogServer_;
    std::shared_ptr<ValueStore> valueStore_;
    DiscoveryService* discoveryService_;
    DanteController* danteController_;
    LivewireController* livewireController_;
    std::shared_ptr<WsRegistry> wsRegistry_;
    // One for all browsers, so that they share it.
    std::shared_ptr<WsStoreSnapshot> storeSnapshot_;
    MonitorService* monitorService_;
};

}  // namespace tvq
