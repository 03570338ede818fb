#pragma once
#include "service/live/WsRegistry.h"

#include <Poco/Logger.h>
#include <Poco/Net/HTTPRequestHandler.h>

#include <functional>
#include <memory>
#include <string>

namespace tvq {

class WsStoreSnapshot;
class DiscoveryService;
class DanteController;
class LivewireController;
class NodeManager;
class SyslogServer;
class MonitorService;

// Serves an authorized request to "/ws": upgrades it, registers the browser, queues the
// welcome and hands the connection to a thread of the registry, so the HTTP worker is free
// again. That thread queues the snapshots (value store, discovery, syslog, Dante, Livewire,
// log; a snapshot whose service is missing is skipped, except discovery and Livewire, which
// are sent empty until those services exist) and then serves the browser. The store's
// snapshot is shared (WsStoreSnapshot): a browser that finds no room for it in time is
// closed with the reason instead.
class WsHandler : public Poco::Net::HTTPRequestHandler {
public:
    WsHandler(std::shared_ptr<WsRegistry> registry, std::shared_ptr<WsStoreSnapshot> storeSnapshot,
              DiscoveryService* discovery, DanteController* dante, LivewireController* livewire,
              std::shared_ptr<NodeManager> nodeManager, SyslogServer* syslog, MonitorService* monitor,
              Poco::Logger& logger);

    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override;

private:
    // What the snapshots are made of; the services outlive the registry's threads.
    struct Sources {
        std::shared_ptr<WsStoreSnapshot> store;
        DiscoveryService* discovery;
        DanteController* dante;
        LivewireController* livewire;
        SyslogServer* syslog;
    };
    // Queues the snapshots in order; the reason when the store's found no room in time.
    static std::string queueSnapshots(WsRegistry::Subscriber& subscriber, const Sources& sources,
                                      const std::function<bool()>& giveUp);

    std::shared_ptr<WsRegistry> registry_;
    std::shared_ptr<WsStoreSnapshot> storeSnapshot_;
    [[maybe_unused]] DiscoveryService* discovery_; // not in this build yet: sent empty
    DanteController* dante_;
    [[maybe_unused]] LivewireController* livewire_; // not in this build yet: sent empty
    std::shared_ptr<NodeManager> nodeManager_;
    SyslogServer* syslog_;
    MonitorService* monitor_; // may be null: monitor messages are then ignored
    Poco::Logger& logger_;
};

} // namespace tvq
