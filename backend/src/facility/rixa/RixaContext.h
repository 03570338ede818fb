/*
 * Holds the whole state of a library context: the settings for device requests, the count of open
 * browse handles and the browser's tables. Received records first build up partial entries; these
 * are copied into the published maps, from which callers get snapshots. One mutex guards the
 * tables, because the discovery thread fills them while callers read. Stopping discovery ends the
 * thread and closes the socket but keeps the tables; destroying it empties them too.
 */
#pragma once
// Library context and its mDNS browser (internal to the library).

#include "facility/rixa/rixa.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rixa {

struct PublishedDevice {
    std::string name, fqdn, manufacturer, model;
    uint32_t ipv4 = 0;
    uint16_t controlPort = 4440;
    uint16_t cmcPort = 0;
    // Lets publishDevice recognise a repeated answer that changes nothing, so that it does not
    // wake waiting callers.
    bool operator==(const PublishedDevice& o) const {
        return name == o.name && fqdn == o.fqdn && manufacturer == o.manufacturer && model == o.model &&
               ipv4 == o.ipv4 && controlPort == o.controlPort && cmcPort == o.cmcPort;
    }
};

using TxtPairs = std::vector<std::pair<std::string, std::string>>;

struct PublishedService {
    std::string serviceType, instance, host;
    uint32_t ipv4 = 0;
    uint16_t port = 0;
    TxtPairs txt;
};

// Collects what PTR, SRV, TXT and A records say about one device, in whatever order they come.
struct DanteDeviceEntry {
    std::string host, name;
    uint16_t controlPort = 0, cmcPort = 0;
    uint32_t ipv4 = 0;
    bool arcSeen = false, cmcSeen = false;
    std::map<std::string, std::string> arcTxt, cmcTxt;
};

struct ServiceEntry {
    std::string serviceType, host;
    uint32_t ipv4 = 0;
    uint16_t port = 0;
    TxtPairs txt;
};

// At this size knownInstances takes no new names and pendingAddresses no new hosts; those already
// present can still be updated.
constexpr std::size_t kTableBound = 4096;

struct Discovery {
    int fd = -1;
    std::thread thread;
    bool threadRunning = false;
    // Atomic because the thread checks it without taking the mutex.
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;

    std::set<std::string> knownInstances;
    std::vector<std::string> pendingNames;
    // Addresses that arrived before an SRV record tied their host to a device or service.
    std::unordered_map<std::string, uint32_t> pendingAddresses;
    std::unordered_map<std::string, std::string> hostToDevice;
    std::unordered_map<std::string, DanteDeviceEntry> danteDevices;
    std::vector<std::string> addedTypes;
    std::unordered_map<std::string, std::string> serviceTypeOf;
    std::unordered_map<std::string, ServiceEntry> serviceEntries;
    std::unordered_map<std::string, std::string> hostToService;
    std::map<std::string, PublishedDevice> publishedDevices;
    std::map<std::string, PublishedService> publishedServices;

    uint64_t faults = 0;
    std::string lastFault;
};

} // namespace rixa

struct rixa_context {
    rixa::Discovery discovery;
    int64_t timeoutMs = 500;
    uint8_t retries = 2;
    std::string discoveryInterface;
    std::string controlInterface;
    int browseHandles = 0;
};

namespace rixa {

bool discoveryStart(rixa_context& ctx);
void discoveryStop(rixa_context& ctx);
std::size_t discoveryWait(rixa_context& ctx, std::size_t minDevices, uint32_t timeoutMs);
std::vector<PublishedDevice> snapshotDevices(rixa_context& ctx);
std::vector<PublishedService> snapshotServices(rixa_context& ctx, const std::string& serviceType);
void destroyDiscovery(rixa_context& ctx);

// Feeds one received message into the tables as the discovery thread does (used by the
// thread and by tests that hand-craft messages).
std::size_t discoveryIngest(rixa_context& ctx, const uint8_t* message, std::size_t length);

std::string deviceKeyOf(const std::string& name);
std::string firstLabel(const std::string& name);

} // namespace rixa
