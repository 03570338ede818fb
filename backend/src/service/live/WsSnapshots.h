#pragma once
#include "facility/DanteController.h"
#include "facility/LivewireController.h"

#include <Poco/JSON/Object.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tvq {

class JsonTextWriter;
class SyslogServer;
class ValueStore;
struct DataPoint;

// Payloads of the snapshots a browser gets right after connecting. The discovery and
// Livewire inputs are plain records, so the facility services can feed them as soon as
// they exist; until then the hub sends them empty.
struct WsSnapshots {
    struct DiscoveryPacket {
        int64_t tsMs = 0;
        std::string kind; // the discovery service's kind name
        std::string peer;
        int length = 0;
        std::string sender;
        std::string summary;
        std::string preview;
        std::string body;
        int channels = 0;
    };
    struct DiscoveryFlags {
        bool sap = false;
        bool mdns = false;
        bool dante = false;
        bool livewire = false;
    };

    // {"packets": one per kind:peer in ascending key order, the NEWEST packet of each
    // (newestFirst is the service's list, newest first); the four flags;
    // "totalReceived": the number of packets given}.
    static Poco::JSON::Object::Ptr discovery(const std::vector<DiscoveryPacket>& newestFirst,
                                             const DiscoveryFlags& flags);
    // "tolvareen.syslog.snapshot" with {"entries": the server's entries, newest first}, written
    // a page of entries at a time straight into the message text.
    static std::string syslogMessage(const SyslogServer& server);
    // {"devices": [Dante device objects]}.
    static Poco::JSON::Object::Ptr dante(const std::vector<DanteController::Device>& devices);
    // {"devices": [Livewire device objects]}.
    static Poco::JSON::Object::Ptr livewire(const std::vector<LivewireController::Device>& devices);
    // {"devices": []}, for a service without a Livewire controller.
    static Poco::JSON::Object::Ptr livewireEmpty();

    // {"payload": payload, "type": type} as compact text.
    static std::string envelope(const std::string& type, const Poco::JSON::Object::Ptr& payload);
    // The same, the payload written by writePayload straight into the message text.
    static std::string envelope(const std::string& type, const std::function<void(JsonTextWriter&)>& writePayload);

    // "tolvareen.store.snapshot" with the store's snapshot.
    static std::string storeSnapshotMessage(const ValueStore& store);
    // "tolvareen.store.update" with one entry.
    static std::string storeUpdateMessage(const DataPoint& dp);
};

} // namespace tvq
