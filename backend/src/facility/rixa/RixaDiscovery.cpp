// The mDNS browser of a library context: one socket on port 5353, one thread that asks
// on a fixed schedule and feeds every answer into the tables. It only asks, never answers,
// and forgets nothing while the context lives.

#include "facility/NetworkAdapters.h"
#include "facility/rixa/MdnsSocket.h"
#include "facility/rixa/RixaContext.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace rixa {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The final dot matters: names are decoded with a dot after each label, and these constants are
// compared with the end of such names.
const std::string kArc = "_netaudio-arc._udp.local.";
const std::string kCmc = "_netaudio-cmc._udp.local.";
const std::string kDbc = "_netaudio-dbc._udp.local.";
const std::string kChan = "_netaudio-chan._udp.local.";

constexpr std::size_t kQueryBuffer = 2048;
constexpr std::size_t kReceiveBuffer = 4096;
constexpr std::size_t kNamesPerQuery = 4;

// The size test comes first because the subtraction would wrap around for a text shorter than the
// suffix.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

enum class Family { Arc, Cmc, Chan, Other };

// "Stage-1._netaudio-arc._udp.local." and the bare type name both give Arc, so the owner of a PTR
// record and the owner of an SRV or TXT record are sorted by the same test. Types without a family
// of their own fall under Other.
Family familyOf(const std::string& owner) {
    if (endsWith(owner, kArc)) return Family::Arc;
    if (endsWith(owner, kCmc)) return Family::Cmc;
    if (endsWith(owner, kChan)) return Family::Chan;
    return Family::Other;
}

// Caller holds the mutex.
bool publishDevice(Discovery& d, const std::string& key) {
    auto it = d.danteDevices.find(key);
    if (it == d.danteDevices.end()) return false;
    const DanteDeviceEntry& e = it->second;
    // A device stays unpublished until an arc or cmc service and an address are both known. False
    // is no error here: the entry waits and a later record tries again.
    if (!(e.arcSeen || e.cmcSeen) || e.ipv4 == 0) return false;
    // The arc TXT data wins, and the cmc data is asked only when arc lacks the key. One leading
    // "=" is removed, so "=X" gives "X".
    auto txtValue = [&e](const std::string& k) {
        std::string v;
        if (auto a = e.arcTxt.find(k); a != e.arcTxt.end()) v = a->second;
        else if (auto c = e.cmcTxt.find(k); c != e.cmcTxt.end()) v = c->second;
        if (!v.empty() && v[0] == '=') v.erase(0, 1);
        return v;
    };
    PublishedDevice record;
    record.name = e.name.empty() ? key : e.name;
    record.fqdn = e.host;
    record.manufacturer = txtValue("mf");
    record.model = txtValue("md");
    if (record.model.empty()) record.model = txtValue("model");
    record.ipv4 = e.ipv4;
    // Zero means that no arc SRV record has supplied a port yet, so the default goes out until one
    // does.
    record.controlPort = e.controlPort == 0 ? 4440 : e.controlPort;
    record.cmcPort = e.cmcPort;
    auto found = d.publishedDevices.find(key);
    // Answers repeat with every type query; returning false for an equal record keeps them from
    // waking callers who wait for a change.
    if (found != d.publishedDevices.end() && found->second == record) return false;
    d.publishedDevices[key] = std::move(record);
    return true;
}

// Unlike a device, a service is published as soon as it has an entry, so callers may see address 0
// and port 0 until SRV and A records arrive. It is not compared with the previous state, so each
// matching record counts as a change.
bool publishService(Discovery& d, const std::string& instance) {
    auto it = d.serviceEntries.find(instance);
    if (it == d.serviceEntries.end()) return false;
    const ServiceEntry& e = it->second;
    d.publishedServices[instance] = PublishedService{e.serviceType, instance, e.host, e.ipv4, e.port, e.txt};
    return true;
}

// A full table refuses only new names; records for instances already in it still get through.
bool knownFull(const Discovery& d, const std::string& name) {
    return d.knownInstances.count(name) == 0 && d.knownInstances.size() >= kTableBound;
}

// The set feeds the periodic sweep, the list the next follow-up query. A repeated PTR queues its
// name again, which refreshes the SRV and TXT data.
void learnInstance(Discovery& d, const std::string& target) {
    d.knownInstances.insert(target);
    d.pendingNames.push_back(target);
}

// The owner is the service type and the target one instance of it. Returns true when something
// published changed, as the other handlers do.
bool handlePtr(Discovery& d, const std::string& owner, const std::string& target) {
    if (target.empty() || knownFull(d, target)) return false;
    const Family family = familyOf(owner);
    if (family == Family::Arc || family == Family::Cmc) {
        // The arc and cmc instances of one device share their first label:
        // "Stage-1._netaudio-arc._udp.local." and "Stage-1._netaudio-cmc._udp.local." both give
        // "stage-1", so their data meet in one entry.
        const std::string key = deviceKeyOf(target);
        DanteDeviceEntry& entry = d.danteDevices[key];
        (family == Family::Arc ? entry.arcSeen : entry.cmcSeen) = true;
        if (entry.name.empty()) entry.name = firstLabel(target);
        learnInstance(d, target);
        return publishDevice(d, key);
    }
    if (family == Family::Chan) {
        // Learned only so that its SRV and TXT data are asked for; it neither creates nor
        // publishes a device.
        learnInstance(d, target);
        return false;
    }
    for (const std::string& type : d.addedTypes) {
        if (!endsWith(owner, type)) continue;
        // The first added type that fits wins. This mapping is what later lets the SRV and TXT
        // records of the instance through, because those carry only the instance name.
        d.serviceTypeOf[target] = type;
        d.serviceEntries[target].serviceType = type;
        learnInstance(d, target);
        return publishService(d, target);
    }
    return false;
}

bool handleSrv(Discovery& d, const std::string& owner, uint16_t port, const std::string& target) {
    if (knownFull(d, owner)) return false;
    uint32_t taken = 0;
    // An A record can come before the SRV that names its host, even within one message. The
    // address kept for it is taken over here; 0 stands for none waiting.
    if (auto pending = d.pendingAddresses.find(target); pending != d.pendingAddresses.end()) {
        taken = pending->second;
        d.pendingAddresses.erase(pending);
    }
    const Family family = familyOf(owner);
    if (family == Family::Arc || family == Family::Cmc) {
        const std::string key = deviceKeyOf(owner);
        DanteDeviceEntry& entry = d.danteDevices[key];
        if (family == Family::Arc) {
            entry.controlPort = port;
            entry.arcSeen = true;
        } else {
            entry.cmcPort = port;
            entry.cmcSeen = true;
        }
        entry.host = target;
        // From here on an A record for this host finds its way to the device.
        d.hostToDevice[target] = key;
        if (taken != 0) entry.ipv4 = taken;
        return publishDevice(d, key);
    }
    if (family == Family::Chan) return false;
    auto type = d.serviceTypeOf.find(owner);
    // An SRV for an instance that no PTR has introduced is ignored. When the PTR comes, it queues
    // the name and the SRV is asked for again.
    if (type == d.serviceTypeOf.end()) return false;
    ServiceEntry& entry = d.serviceEntries[owner];
    entry.serviceType = type->second;
    entry.port = port;
    entry.host = target;
    if (taken != 0) entry.ipv4 = taken;
    d.hostToService[target] = owner;
    return publishService(d, owner);
}

// A host may belong to a device and to a service at once, so both are updated. The address is put
// aside only when neither map knows the host.
bool handleA(Discovery& d, const std::string& owner, uint32_t address) {
    bool changed = false;
    auto device = d.hostToDevice.find(owner);
    if (device != d.hostToDevice.end()) {
        auto entry = d.danteDevices.find(device->second);
        if (entry != d.danteDevices.end()) {
            entry->second.ipv4 = address;
            if (entry->second.host.empty()) entry->second.host = owner;
            changed = publishDevice(d, device->second) || changed;
        }
    }
    if (auto service = d.hostToService.find(owner); service != d.hostToService.end()) {
        d.serviceEntries[service->second].ipv4 = address;
        changed = publishService(d, service->second) || changed;
    } else if (device == d.hostToDevice.end()) {
        // A full table takes no new host but still updates the address of one it holds.
        if (d.pendingAddresses.count(owner) || d.pendingAddresses.size() < kTableBound)
            d.pendingAddresses[owner] = address;
    }
    return changed;
}

bool handleTxt(Discovery& d, const std::string& owner, const MdnsTxtEntry* entries, std::size_t count) {
    if (knownFull(d, owner)) return false;
    const Family family = familyOf(owner);
    if (family == Family::Arc || family == Family::Cmc) {
        const std::string key = deviceKeyOf(owner);
        DanteDeviceEntry& entry = d.danteDevices[key];
        auto& table = family == Family::Arc ? entry.arcTxt : entry.cmcTxt;
        // emplace keeps the value already stored under a key, so the first one received stays.
        for (std::size_t i = 0; i < count; ++i)
            table.emplace(std::string(entries[i].key, entries[i].keyLength),
                          entries[i].value ? std::string(entries[i].value, entries[i].valueLength) : std::string());
        return publishDevice(d, key);
    }
    if (family == Family::Chan) return false;
    auto type = d.serviceTypeOf.find(owner);
    if (type == d.serviceTypeOf.end()) return false;
    ServiceEntry& entry = d.serviceEntries[owner];
    entry.serviceType = type->second;
    // Service TXT data is replaced as a whole, so keys missing from the new record vanish. The
    // vector keeps the received order and repeated keys.
    entry.txt.clear();
    for (std::size_t i = 0; i < count; ++i)
        entry.txt.emplace_back(std::string(entries[i].key, entries[i].keyLength),
                               entries[i].value ? std::string(entries[i].value, entries[i].valueLength)
                                                : std::string());
    return publishService(d, owner);
}

// Runs once for each record that mdnsParseMessage hands over, on the discovery thread or in the
// caller of discoveryIngest. Authority records are skipped. The result is 0 even after an
// exception, so one bad record does not end the walk over the rest.
int handleRecord(const MdnsRecord& r, void* user) {
    if (r.kind != kMdnsAnswer && r.kind != kMdnsAdditional) return 0;
    auto& d = *static_cast<Discovery*>(user);
    try {
        char nameBuffer[kMdnsNameBuffer];
        // Works on a copy, because mdnsReadName takes the position by reference and the record is
        // const.
        std::size_t pos = r.nameOffset;
        const std::size_t nameLength = mdnsReadName(r.message, r.messageLength, pos, nameBuffer, sizeof nameBuffer);
        const char* debug = std::getenv("RIXA_MDNS_DEBUG");
        if (debug && *debug)
            std::fprintf(stderr, "[mdns] entry=%d rtype=%u name='%.*s'\n", static_cast<int>(r.kind),
                         static_cast<unsigned>(r.type), static_cast<int>(nameLength), nameBuffer);
        const std::string owner(nameBuffer, nameLength);
        char target[kMdnsNameBuffer];
        // Taken only now, since decoding the owner name and printing it touch no shared state. It
        // is held through the handlers, which expect it.
        std::unique_lock<std::mutex> lock(d.mutex);
        bool changed = false;
        switch (r.type) {
        case kMdnsPtr: {
            const std::size_t n = mdnsReadPtr(r.message, r.messageLength, r.dataOffset, r.dataLength, target,
                                              sizeof target);
            changed = handlePtr(d, owner, std::string(target, n));
            break;
        }
        case kMdnsSrv: {
            const MdnsSrv srv = mdnsReadSrv(r.message, r.messageLength, r.dataOffset, r.dataLength, target,
                                            sizeof target);
            changed = handleSrv(d, owner, srv.port, std::string(target, srv.targetLength));
            break;
        }
        case kMdnsA:
            changed = handleA(d, owner, mdnsReadA(r.message, r.messageLength, r.dataOffset, r.dataLength));
            break;
        case kMdnsTxt: {
            MdnsTxtEntry entries[kMdnsMaxTxtEntries];
            const std::size_t n =
                mdnsReadTxt(r.message, r.messageLength, r.dataOffset, r.dataLength, entries, kMdnsMaxTxtEntries);
            changed = handleTxt(d, owner, entries, n);
            break;
        }
        default: break;
        }
        // Waiters cannot go on before the lock is released, and discoveryWait then checks the
        // device count again.
        if (changed) d.changed.notify_all();
    } catch (...) {
        // The record is lost; the lock is released on the way out.
    }
    return 0;
}

// An empty list sends no message at all. The result of the send is ignored, because the schedule
// repeats type queries and the sweep asks again for unresolved names.
void sendQuestions(int fd, const std::vector<MdnsQuestion>& questions) {
    if (questions.empty()) return;
    uint8_t buffer[kQueryBuffer];
    mdnsSendQuery(fd, questions.data(), questions.size(), buffer, sizeof buffer, 0);
}

void sendTypeQueries(Discovery& d) {
    std::vector<std::string> types{kArc, kCmc, kDbc, kChan};
    {
        // The added types are copied under the lock and sent after it is released, so callers do
        // not wait for the network.
        std::lock_guard<std::mutex> lock(d.mutex);
        types.insert(types.end(), d.addedTypes.begin(), d.addedTypes.end());
    }
    std::vector<MdnsQuestion> questions;
    // The questions point into the strings in types, which must stay unchanged until the query is
    // sent.
    for (const std::string& t : types) questions.push_back({kMdnsPtr, t.data(), t.size()});
    sendQuestions(d.fd, questions);
}

// An SRV and a TXT question for each name, up to four names a message.
void askSrvTxt(int fd, const std::vector<std::string>& names) {
    // Ten names make three messages with 4, 4 and 2 names, that is 8, 8 and 4 questions.
    for (std::size_t i = 0; i < names.size(); i += kNamesPerQuery) {
        std::vector<MdnsQuestion> questions;
        for (std::size_t j = i; j < names.size() && j < i + kNamesPerQuery; ++j) {
            questions.push_back({kMdnsSrv, names[j].data(), names[j].size()});
            questions.push_back({kMdnsTxt, names[j].data(), names[j].size()});
        }
        sendQuestions(fd, questions);
    }
}

// Groups hosts as askSrvTxt groups names, with a single question for each.
void askA(int fd, const std::vector<std::string>& hosts) {
    for (std::size_t i = 0; i < hosts.size(); i += kNamesPerQuery) {
        std::vector<MdnsQuestion> questions;
        for (std::size_t j = i; j < hosts.size() && j < i + kNamesPerQuery; ++j)
            questions.push_back({kMdnsA, hosts[j].data(), hosts[j].size()});
        sendQuestions(fd, questions);
    }
}

void sendFollowUpQueries(Discovery& d) {
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        // The swap takes the names and empties the queue in one step, so a name is asked for once
        // per time it was queued, and one added later waits for the next round.
        names.swap(d.pendingNames);
    }
    askSrvTxt(d.fd, names);
}

// Makes up for lost answers by asking again for what is still incomplete. The lists are built
// under the lock and sent without it.
void sweepKnownInstances(Discovery& d) {
    std::vector<std::string> srv, a;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        for (const std::string& instance : d.knownInstances) {
            auto service = d.serviceEntries.find(instance);
            if (service != d.serviceEntries.end()) {
                // A service with an address is done. One with only a host needs just the A record,
                // and one without a host must start again from the SRV.
                if (service->second.ipv4 != 0) continue;
                if (!service->second.host.empty()) a.push_back(service->second.host);
                else srv.push_back(instance);
                continue;
            }
            // Arc, cmc and chan instances are judged by the address of the device that shares
            // their first label, so one resolved device settles all of them.
            auto device = d.danteDevices.find(deviceKeyOf(instance));
            if (device == d.danteDevices.end() || device->second.ipv4 == 0) srv.push_back(instance);
        }
    }
    askSrvTxt(d.fd, srv);
    askA(d.fd, a);
}

// One loop receives and sends, so queries and answers never compete for the socket. Asking is
// frequent in the first 8 seconds, to fill the list soon after a start, and slower afterwards.
void runSchedule(Discovery& d) {
    sendTypeQueries(d);
    const auto t0 = Clock::now();
    auto followUp = t0 + milliseconds(150);
    auto typeQuery = t0 + milliseconds(800);
    auto sweep = t0 + milliseconds(2000);
    uint8_t buffer[kReceiveBuffer];
    while (!d.stop.load()) {
        pollfd p{d.fd, POLLIN, 0};
        // Waits at most 50 ms, which bounds how late a stop or a due query is noticed. One
        // datagram is read in each pass; others stay queued in the socket.
        if (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN))
            mdnsReceive(d.fd, buffer, sizeof buffer, handleRecord, &d, 0);
        const auto now = Clock::now();
        const bool early = now - t0 < std::chrono::seconds(8);
        if (now >= followUp) {
            sendFollowUpQueries(d);
            // Counted from now and not from the planned time, so a delayed pass does not cause a
            // burst of catch-up queries.
            followUp = now + milliseconds(early ? 150 : 500);
        }
        if (now >= typeQuery) {
            sendTypeQueries(d);
            typeQuery = now + milliseconds(early ? 800 : 15000);
        }
        if (now >= sweep) {
            sweepKnownInstances(d);
            sweep = now + milliseconds(early ? 1000 : 4000);
        }
    }
}

// An error inside a pass must not freeze the device list: it is counted for the caller
// to report and the schedule starts again.
void discoveryThread(Discovery& d) {
    // runSchedule returns only after a stop and otherwise leaves by an exception, so each further
    // turn is a restart after a fault, again with the fast early phase.
    while (!d.stop.load()) {
        try {
            runSchedule(d);
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> lock(d.mutex);
            ++d.faults;
            d.lastFault = e.what();
        } catch (...) {
            std::lock_guard<std::mutex> lock(d.mutex);
            ++d.faults;
            d.lastFault = "unknown error";
        }
        // Pauses about 100 ms so that a lasting fault cannot spin the thread; two short sleeps let
        // a stop through in between.
        for (int i = 0; i < 2 && !d.stop.load(); ++i) std::this_thread::sleep_for(milliseconds(50));
    }
}

// The address is expected in network byte order, since it goes straight into the socket
// structures. Returns an open non-blocking descriptor that the caller must close, or -1.
int openDiscoverySocket(uint32_t interfaceAddress) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const int on = 1;
    // A TTL of 1 keeps the queries on the local network, and loopback lets other mDNS programs on
    // this host hear them.
    const unsigned char ttl = 1, loop = 1;
    ip_mreq join{};
    ::inet_pton(AF_INET, "224.0.0.251", &join.imr_multiaddr);
    join.imr_interface.s_addr = interfaceAddress;
    in_addr outgoing{};
    outgoing.s_addr = interfaceAddress;
    // Bound to the any address: a socket bound to a unicast address receives no group
    // traffic on Linux. The membership and the sending interface select the adapter.
    sockaddr_in bindAddress{};
    bindAddress.sin_family = AF_INET;
    bindAddress.sin_port = htons(kMdnsPort);
    bindAddress.sin_addr.s_addr = htonl(INADDR_ANY);
    // The options are set in order and the first failure ends the chain. SO_REUSEADDR must come
    // before bind, because a system mDNS service may already hold port 5353.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0 ||
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0 ||
        ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0 ||
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &outgoing, sizeof outgoing) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&bindAddress), sizeof bindAddress) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Without a dot, find gives npos and the whole name is returned.
std::string firstLabel(const std::string& name) { return name.substr(0, name.find('.')); }

// Lowering the case makes "Stage-1" and "STAGE-1" one device, as DNS names ignore ASCII case.
std::string deviceKeyOf(const std::string& name) {
    std::string key = firstLabel(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

bool discoveryStart(rixa_context& ctx) {
    Discovery& d = ctx.discovery;
    if (d.threadRunning) return true;
    // Must be cleared before the thread starts, since an earlier stop leaves it set and the loop
    // would end at once.
    d.stop = false;
    const int fd = openDiscoverySocket(tvq::resolveInterfaceAddress(ctx.discoveryInterface));
    if (fd < 0) return false;
    // Stored before the thread exists, because the thread reads the descriptor without a lock.
    d.fd = fd;
    try {
        d.thread = std::thread([&d] { discoveryThread(d); });
    } catch (...) {
        ::close(fd);
        d.fd = -1;
        return false;
    }
    d.threadRunning = true;
    return true;
}

// Sets the flag, joins the thread and only then closes the socket; closing first would leave the
// thread polling a descriptor that is closed or already reused. The tables are kept.
void discoveryStop(rixa_context& ctx) {
    Discovery& d = ctx.discovery;
    // The exchange lets one caller through; a further call returns at once until the next start
    // clears the flag.
    if (d.stop.exchange(true)) return;
    // A thread that joins itself would deadlock, hence the comparison of ids.
    if (d.thread.joinable() && d.thread.get_id() != std::this_thread::get_id()) d.thread.join();
    d.threadRunning = false;
    if (d.fd >= 0) ::close(d.fd);
    d.fd = -1;
}

// Returns the number of published devices, which may be below minDevices after a timeout. With
// minDevices 0 the loop has no other end than the deadline, so it serves as a plain wait during
// which the tables can fill.
std::size_t discoveryWait(rixa_context& ctx, std::size_t minDevices, uint32_t timeoutMs) {
    Discovery& d = ctx.discovery;
    const auto deadline = Clock::now() + milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(d.mutex);
    while (minDevices == 0 || d.publishedDevices.size() < minDevices) {
        if (Clock::now() >= deadline) break;
        // Releases the mutex while waiting, so the discovery thread can publish. Woken early or
        // for a service, the loop simply checks again.
        d.changed.wait_until(lock, deadline);
    }
    return d.publishedDevices.size();
}

// Copies under the lock, so the caller can use the result without it while discovery goes on. The
// order is that of the lower-case device keys.
std::vector<PublishedDevice> snapshotDevices(rixa_context& ctx) {
    std::lock_guard<std::mutex> lock(ctx.discovery.mutex);
    std::vector<PublishedDevice> out;
    out.reserve(ctx.discovery.publishedDevices.size());
    for (const auto& [key, device] : ctx.discovery.publishedDevices) out.push_back(device);
    return out;
}

// The type must equal the text that was added for browsing; here it is not matched as a suffix.
std::vector<PublishedService> snapshotServices(rixa_context& ctx, const std::string& serviceType) {
    std::lock_guard<std::mutex> lock(ctx.discovery.mutex);
    std::vector<PublishedService> out;
    for (const auto& [instance, service] : ctx.discovery.publishedServices)
        if (service.serviceType == serviceType) out.push_back(service);
    return out;
}

void destroyDiscovery(rixa_context& ctx) {
    // Comes first, so that the joined thread cannot refill the tables while they are emptied.
    discoveryStop(ctx);
    Discovery& d = ctx.discovery;
    std::lock_guard<std::mutex> lock(d.mutex);
    d.knownInstances.clear();
    d.pendingNames.clear();
    d.pendingAddresses.clear();
    d.hostToDevice.clear();
    d.danteDevices.clear();
    d.addedTypes.clear();
    d.serviceTypeOf.clear();
    d.serviceEntries.clear();
    d.hostToService.clear();
    d.publishedDevices.clear();
    d.publishedServices.clear();
}

// Needs neither socket nor thread. An id filter of 0 accepts every message, as in the discovery
// loop, and the result counts the records handed over, not the changes made.
std::size_t discoveryIngest(rixa_context& ctx, const uint8_t* message, std::size_t length) {
    return mdnsParseMessage(message, length, handleRecord, &ctx.discovery, 0);
}

} // namespace rixa
