#pragma once
#include <Poco/Logger.h>
#include <Poco/Net/HTTPRequestHandler.h>

#include <memory>

namespace tvq {

class WsRegistry;
class ValueStore;
class DiscoveryService;
class DanteController;
class LivewireController;
class NodeManager;
class SyslogServer;
class MonitorService;

// Serves an authorized request to "/ws": upgrades it, registers the browser, queues the
// welcome and the five snapshots (value store, discovery, syslog, Dante, Livewire; a
// snapshot whose service is missing is skipped, except discovery and Livewire, which
// are sent empty until those services exist), then hands the connection to a thread of
// the registry and returns, so the HTTP worker is free again.
class WsHandler : public Poco::Net::HTTPRequestHandler {
public:
    WsHandler(std::shared_ptr<WsRegistry> registry, std::shared_ptr<ValueStore> valueStore,
              DiscoveryService* discovery, DanteController* dante, LivewireController* livewire,
              std::shared_ptr<NodeManager> nodeManager, SyslogServer* syslog, MonitorService* monitor,
              Poco::Logger& logger);

    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override;

private:
    std::shared_ptr<WsRegistry> registry_;
    std::shared_ptr<ValueStore> valueStore_;
    [[maybe_unused]] DiscoveryService* discovery_; // not in this build yet: sent empty
    DanteController* dante_;
    [[maybe_unused]] LivewireController* livewire_; // not in this build yet: sent empty
    std::shared_ptr<NodeManager> nodeManager_;
    SyslogServer* syslog_;
    MonitorService* monitor_; // may be null: monitor messages are then ignored
    Poco::Logger& logger_;
};

} // namespace tvq
