#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tvq {

class DanteController;
class Database;
class DiscoveryService;
class LivewireController;
class NodeManager;
class SyslogServer;
class ValueStore;
class WsRegistry;

// Turns service events into WebSocket broadcasts: store updates, node states, syslog
// entries and Dante command results. The bridges stay registered for the services' life.
// A store update builds no message while no browser is connected: values can arrive at
// device rates, and the message would go nowhere.
void installLiveBridges(const std::shared_ptr<WsRegistry>& registry, ValueStore& store, NodeManager& nodes,
                        SyslogServer* syslog, DanteController* dante);

// Switches a discovery listener on at start-up when its setting "discovery.<name>" is "1".
void restoreDiscoveryListener(Database& database, const std::string& name, const std::function<void(bool)>& setEnabled);

// Broadcasts every received discovery announcement.
void installDiscoveryBridge(const std::shared_ptr<WsRegistry>& registry, DiscoveryService& discovery);

// Broadcasts the Dante and RAVENNA device lists and the Livewire list (empty without a
// controller) every 5 s on a thread of its own. stop() ends it within about 100 ms.
class DevicePoller {
public:
    DevicePoller(std::shared_ptr<WsRegistry> registry, DanteController* dante, LivewireController* livewire = nullptr);
    ~DevicePoller();
    DevicePoller(const DevicePoller&) = delete;
    DevicePoller& operator=(const DevicePoller&) = delete;

    void start();
    void stop();

private:
    void run();

    std::shared_ptr<WsRegistry> registry_;
    DanteController* dante_;
    LivewireController* livewire_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace tvq
