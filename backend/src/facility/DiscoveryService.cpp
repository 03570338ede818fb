/*
 * Receives SAP and Livewire announcements over multicast and turns each datagram into a display
 * record. Each kind has its own thread, which runs while that kind's flag is true: listenLoop
 * reads a datagram, sapPacket or livewirePacket builds the record, and pushPacket stores it in the
 * shared ring and hands it to the listeners. The ring and the listener map have separate mutexes,
 * and no listener is called while either is held.
 */
#include "facility/DiscoveryService.h"

#include "facility/MulticastMembership.h"
#include "core/QuietLog.h"
#include "facility/SapReader.h"

#include <Poco/Exception.h>
#include <Poco/Net/MulticastSocket.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Timestamp.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace tvq {

namespace {

constexpr Poco::UInt16 kSapPort = 9875;
constexpr Poco::UInt16 kLivewirePort = 4001;
const char* const kSapGroup = "239.255.255.255";
const char* const kLivewireGroup = "239.192.255.3";
constexpr size_t kReceiveBuffer = 8192;

int64_t nowMs() { return Poco::Timestamp().epochMicroseconds() / 1000; }

} // namespace

DiscoveryService::DiscoveryService(Poco::Logger& logger) : logger_(logger) {}

// Both threads use the members of this object, so they are stopped and joined before the members
// are destroyed.
DiscoveryService::~DiscoveryService() {
    setSapEnabled(false);
    setLivewireEnabled(false);
}

uint64_t DiscoveryService::addPacketListener(PacketListener listener) {
    std::lock_guard<std::mutex> lock(listenerMutex_);
    const uint64_t id = nextListenerId_++;
    listeners_[id] = std::move(listener);
    return id;
}

void DiscoveryService::setSapEnabled(bool on) { setEnabled(sapListener_, on, true); }
void DiscoveryService::setLivewireEnabled(bool on) { setEnabled(livewireListener_, on, false); }

// Nothing listens for these kinds; the request is accepted and the flag stays as it is.
void DiscoveryService::setMdnsEnabled(bool) {}
void DiscoveryService::setDanteEnabled(bool) {}

void DiscoveryService::setEnabled(Listener& listener, bool on, bool sap) {
    std::lock_guard<std::mutex> lock(listener.control);
    const bool self = listener.thread.joinable() && listener.thread.get_id() == std::this_thread::get_id();
    if (on) {
        // The flag decides whether the listener counts as on, not the thread object. A loop whose
        // socket setup failed clears the flag itself and leaves a finished thread, which the join
        // below collects before a new one is assigned.
        if (*listener.flag) return;
        if (listener.thread.joinable() && !self) listener.thread.join();
        if (self) listener.thread.detach(); // a callback restarting its own listener: this thread ends soon
        *listener.flag = true;
        // The flag is already true at this point because the new thread would leave its loop at
        // once if it read false.
        try {
            listener.thread = std::thread([this, sap] { listenLoop(sap); });
        } catch (const std::system_error&) {
            *listener.flag = false;
            logQuietly(logger_, Poco::Message::PRIO_ERROR,
                       sap ? "DiscoveryService: SAP thread start failed"
                           : "DiscoveryService: Livewire thread start failed");
        }
        return;
    }
    *listener.flag = false;
    // The wait lasts until the loop next checks the flag: up to the receive timeout of half a
    // second, plus the time of listeners still running. A callback that switches off its own
    // listener cannot join itself; its loop ends after the callback returns.
    if (listener.thread.joinable() && !self) listener.thread.join();
}

void DiscoveryService::listenLoop(bool sap) {
    std::atomic<bool>& flag = sap ? sap_ : livewire_;
    const Poco::UInt16 port = sap ? kSapPort : kLivewirePort;
    const char* group = sap ? kSapGroup : kLivewireGroup;
    const std::string name = sap ? "SAP" : "Livewire";
    Poco::Net::MulticastSocket socket;
    try {
        // The second argument allows address reuse, so the Livewire port 4001 can also be bound by
        // LivewireController in the same process.
        socket = Poco::Net::MulticastSocket(Poco::Net::SocketAddress("0.0.0.0", port), true);
        socket.setReceiveTimeout(Poco::Timespan(0, 500 * 1000));
        const int joins = joinMulticastOnAllInterfaces(socket, Poco::Net::IPAddress(group), &logger_, name);
        logQuietly(logger_, Poco::Message::PRIO_INFORMATION,
                   "DiscoveryService: " + name + " listening on " + group + ":" + std::to_string(port) +
                       " (joined on " + std::to_string(joins) + " interface(s))");
    } catch (const Poco::Exception& e) {
        logQuietly(logger_, Poco::Message::PRIO_ERROR, name + " socket setup failed: " + e.displayText());
        // With the flag cleared, the getters report the kind as off and a later enable call tries
        // the setup again.
        flag = false;
        try {
            socket.close();
        } catch (...) {
        }
        return;
    } catch (...) {
        flag = false;
        return;
    }

    std::vector<uint8_t> buffer(kReceiveBuffer);
    while (flag) {
        Poco::Net::SocketAddress sender;
        const int n = receiveDatagram(socket, buffer, sender);
        // A timeout or failed receive only leads back to the flag check.
        if (n <= 0) continue;
        // An exception leaving a thread function would end the process, so a datagram that cannot
        // be processed is dropped here and the loop goes on.
        try {
            std::string peer;
            try {
                peer = sender.toString();
            } catch (...) {
                peer = "?";
            }
            const size_t length = static_cast<size_t>(n);
            pushPacket(sap ? sapPacket(buffer.data(), length, peer) : livewirePacket(buffer.data(), length, peer));
        } catch (...) {
        }
    }
    try {
        socket.close();
    } catch (...) {
    }
}

// The title and channel count are taken from the SDP text inside the announcement, while the
// preview and length cover the whole datagram.
DiscoveryService::Packet DiscoveryService::sapPacket(const uint8_t* data, size_t length, const std::string& peer) {
    Packet packet;
    packet.ts = nowMs();
    packet.kind = kDiscoverySap;
    packet.peer = peer;
    packet.length = length;
    const SapAnnouncement sap = readSap(data, length);
    packet.sender = sdpLineValue(sap.sdp, "s=");
    packet.summary = sapSummary(sap.deletion, packet.sender, sap.sdp);
    packet.preview = hexPreview(data, length);
    packet.body = sap.sdp;
    packet.channels = sdpChannelCount(sap.sdp);
    return packet;
}

DiscoveryService::Packet DiscoveryService::livewirePacket(const uint8_t* data, size_t length,
                                                          const std::string& peer) {
    Packet packet;
    packet.ts = nowMs();
    packet.kind = kDiscoveryLivewire;
    packet.peer = peer;
    packet.length = length;
    packet.sender = livewireName(data, length);
    // An announcement without a readable name is listed under the sender's host.
    if (packet.sender.empty()) packet.sender = hostOfPeer(peer);
    packet.summary = "Livewire announce \xE2\x80\x94 " + packet.sender;
    packet.preview = hexPreview(data, length);
    return packet;
}

// Listeners run on the calling thread, so the SAP and Livewire threads may call the same listener
// at the same time. Since both locks are released by then, a listener may call recentPackets or
// addPacketListener; one added during delivery gets its first packet with the next push.
void DiscoveryService::pushPacket(const Packet& packet) {
    {
        std::lock_guard<std::mutex> lock(ringMutex_);
        ring_.push_back(packet);
        // One record enters and at most one leaves, so the ring stays within its limit: the 513th
        // record pushes out the oldest.
        if (ring_.size() > kRingSize) ring_.pop_front();
    }
    std::vector<PacketListener> copies;
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        for (const auto& [id, listener] : listeners_) copies.push_back(listener);
    }
    for (const auto& listener : copies) {
        if (!listener) continue;
        try {
            listener(packet);
        } catch (...) {
            // One failing listener must not keep the packet from the others.
        }
    }
}

std::vector<DiscoveryService::Packet> DiscoveryService::recentPackets(size_t n) const {
    std::lock_guard<std::mutex> lock(ringMutex_);
    std::vector<Packet> list;
    list.reserve(std::min(n, ring_.size()));
    // Walks from the back, where the newest record is. An n above the ring's size gives all
    // records, 0 gives none.
    for (auto it = ring_.rbegin(); it != ring_.rend() && list.size() < n; ++it) list.push_back(*it);
    return list;
}

void DiscoveryService::clear() {
    std::lock_guard<std::mutex> lock(ringMutex_);
    ring_.clear();
}

std::string DiscoveryService::kindName(int kind) {
    switch (kind) {
    case kDiscoverySap: return "sap";
    case kDiscoveryMdns: return "mdns";
    case kDiscoveryDante: return "dante";
    case kDiscoveryLivewire: return "livewire";
    default: return "unknown";
    }
}

Poco::JSON::Object::Ptr DiscoveryService::packetToJson(const Packet& packet) {
    Poco::JSON::Object::Ptr json = new Poco::JSON::Object;
    json->set("body", packet.body);
    // Left out when no count is known, as in Livewire records, which keep the default 0.
    if (packet.channels > 0) json->set("channels", packet.channels);
    json->set("kind", kindName(packet.kind));
    json->set("length", static_cast<Poco::UInt64>(packet.length));
    json->set("peer", packet.peer);
    json->set("preview", packet.preview);
    json->set("sender", packet.sender);
    json->set("summary", packet.summary);
    json->set("ts", static_cast<Poco::Int64>(packet.ts));
    return json;
}

} // namespace tvq
