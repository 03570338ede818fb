/*
 * Forwards what the services report to the connected browsers as typed WebSocket messages. Store
 * values, node states, syslog entries, Dante results and discovery packets are pushed by listeners
 * that run inside the reporting service's call. Device lists are instead polled and sent in full
 * by DevicePoller on its own thread. The listeners share ownership of the registry, and a message
 * that fails to build or send is dropped, so that no exception reaches the service.
 */
#include "service/live/LiveBridges.h"

#include "core/NodeManager.h"
#include "core/ValueStore.h"
#include "facility/DanteController.h"
#include "facility/DiscoveryService.h"
#include "facility/LivewireController.h"
#include "facility/SyslogServer.h"
#include "service/live/WsRegistry.h"
#include "storage/Database.h"
#include "service/live/WsSnapshots.h"

#include <chrono>

namespace tvq {

namespace {

void broadcast(WsRegistry& registry, const char* type, const Poco::JSON::Object::Ptr& payload) {
    registry.broadcast(WsSnapshots::envelope(type, payload));
}

Poco::JSON::Object::Ptr danteResultJson(const DanteController::SubscribeResult& r) {
    Poco::JSON::Object::Ptr json = new Poco::JSON::Object;
    json->set("ok", r.ok);
    json->set("origin", std::string(DanteController::originText(r.origin)));
    json->set("rcCode", r.rcCode);
    json->set("rxAnswered", r.rxAnswered);
    json->set("rxChannel", r.rxChannel);
    json->set("rxDevice", r.rxDevice);
    json->set("status", r.status);
    json->set("ts", static_cast<Poco::Int64>(r.time));
    json->set("txChannel", r.txChannel);
    json->set("txDevice", r.txDevice);
    return json;
}

// No devices still gives a "devices" array, an empty one, so browsers learn that the list is now
// empty.
Poco::JSON::Object::Ptr ravennaDevicesJson(const std::vector<DanteController::RavennaDevice>& devices) {
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    for (const auto& d : devices) {
        Poco::JSON::Object::Ptr json = new Poco::JSON::Object;
        json->set("instance", d.instance);
        json->set("ip", d.ip);
        json->set("name", d.name);
        json->set("port", static_cast<int>(d.port));
        json->set("serviceType", d.serviceType);
        list->add(json);
    }
    Poco::JSON::Object::Ptr payload = new Poco::JSON::Object;
    payload->set("devices", list);
    return payload;
}

} // namespace

void installLiveBridges(const std::shared_ptr<WsRegistry>& registry, ValueStore& store, NodeManager& nodes,
                        SyslogServer* syslog, DanteController* dante) {
    // Values arrive at device rates: while no browser is connected they are not even copied.
    store.addListener(
        [registry](const DataPoint& dp) {
            try {
                // Asked here as well as in the predicate below, since the last browser may leave
                // between the two.
                if (registry->size() == 0) return;
                // Each update carries the entry's whole state: a browser that has fallen behind
                // needs only the newest. The source address tells apart a rule and a stored
                // value that an import gave the same id.
                registry->broadcastLatest(dp.idText() + '|' + dp.url(), WsSnapshots::storeUpdateMessage(dp));
            } catch (...) {
            }
        },
        [registry] { return registry->size() > 0; });
    nodes.setStateListener([registry](const std::string& id, NodeState state) {
        try {
            Poco::JSON::Object::Ptr payload = new Poco::JSON::Object;
            payload->set("id", id);
            payload->set("state", std::string(nodeStateText(state)));
            broadcast(*registry, "tolvareen.node.state", payload);
        } catch (...) {
        }
    });
    if (syslog)
        syslog->addListener([registry](const SyslogServer::Entry& entry) {
            try {
                broadcast(*registry, "tolvareen.syslog.entry", SyslogServer::entryToJson(entry));
            } catch (...) {
            }
        });
    if (dante)
        dante->addResultListener([registry](const DanteController::SubscribeResult& result) {
            try {
                broadcast(*registry, "tolvareen.dante.result", danteResultJson(result));
            } catch (...) {
            }
        });
}

void restoreDiscoveryListener(Database& database, const std::string& name, const std::function<void(bool)>& setEnabled) {
    // A missing setting reads as "0". Anything but "1" leaves the listener as it is: this never
    // switches one off.
    if (database.getSetting("discovery." + name, "0") == "1") setEnabled(true);
}

void installDiscoveryBridge(const std::shared_ptr<WsRegistry>& registry, DiscoveryService& discovery) {
    discovery.addPacketListener([registry](const DiscoveryService::Packet& packet) {
        try {
            broadcast(*registry, "tolvareen.discovery.packet", DiscoveryService::packetToJson(packet));
        } catch (...) {
        }
    });
}

// The controllers are not owned: each may be null, but one that is given must outlive the polling
// thread.
DevicePoller::DevicePoller(std::shared_ptr<WsRegistry> registry, DanteController* dante, LivewireController* livewire)
    : registry_(std::move(registry)), dante_(dante), livewire_(livewire) {}

// The thread must be joined before the members go: it uses them, and destroying a joinable
// std::thread ends the process.
DevicePoller::~DevicePoller() { stop(); }

void DevicePoller::start() {
    // A second start does nothing; assigning over a thread still joinable would end the process.
    // After stop() it can be started again.
    if (running_.exchange(true)) return;
    thread_ = std::thread([this] { run(); });
}

void DevicePoller::stop() {
    // Cleared before the join, or the loop would never end. The join also waits for a broadcast
    // under way; stopping twice, or without a start, does no harm.
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

void DevicePoller::run() {
    while (running_) {
        // Separate try blocks, so a failure with the Dante lists does not hold back the Livewire
        // list, and neither ends the thread. The first round goes out right after the start,
        // before any wait.
        try {
            if (dante_) {
                broadcast(*registry_, "tolvareen.dante.devices", WsSnapshots::dante(dante_->devices()));
                broadcast(*registry_, "tolvareen.ravenna.devices", ravennaDevicesJson(dante_->ravennaDevices()));
            }
        } catch (...) {
        }
        try {
            broadcast(*registry_, "tolvareen.livewire.devices",
                      livewire_ ? WsSnapshots::livewire(livewire_->devices()) : WsSnapshots::livewireEmpty());
        } catch (...) {
        }
        // 50 naps of 100 ms make the 5 s pause, and the flag is checked before each one. The time
        // the broadcasts take comes on top.
        for (int i = 0; i < 50 && running_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace tvq
