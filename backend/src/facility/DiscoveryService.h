#pragma once
#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvq {

enum DiscoveryPacketKind { kDiscoverySap = 0, kDiscoveryMdns = 1, kDiscoveryDante = 2, kDiscoveryLivewire = 3 };

// Listens for SAP and Livewire stream announcements (each on a thread of its own while it is
// switched on) and keeps the newest 512 as records for the browser's discovery view.
class DiscoveryService {
public:
    struct Packet {
        int64_t ts = 0; // milliseconds since the Unix epoch
        int kind = kDiscoverySap;
        std::string peer;
        size_t length = 0;
        std::string sender;
        std::string summary;
        std::string preview;
        std::string body;
        int channels = 0;
    };
    using PacketListener = std::function<void(const Packet&)>;

    static constexpr size_t kRingSize = 512;

    explicit DiscoveryService(Poco::Logger& logger);
    ~DiscoveryService();
    DiscoveryService(const DiscoveryService&) = delete;
    DiscoveryService& operator=(const DiscoveryService&) = delete;

    uint64_t addPacketListener(PacketListener listener);

    void setSapEnabled(bool on);
    void setLivewireEnabled(bool on);
    // No listener stands behind these kinds: the flags stay false.
    void setMdnsEnabled(bool on);
    void setDanteEnabled(bool on);

    bool sapEnabled() const { return sap_; }
    bool mdnsEnabled() const { return mdns_; }
    bool danteEnabled() const { return dante_; }
    bool livewireEnabled() const { return livewire_; }

    std::vector<Packet> recentPackets(size_t n) const; // newest first
    void clear();

    static std::string kindName(int kind);
    static Poco::JSON::Object::Ptr packetToJson(const Packet& packet);

    // Turns one received datagram into its record; used by the listener threads.
    static Packet sapPacket(const uint8_t* data, size_t length, const std::string& peer);
    static Packet livewirePacket(const uint8_t* data, size_t length, const std::string& peer);

    // Appends to the ring and tells the listeners.
    void pushPacket(const Packet& packet);

private:
    struct Listener {
        std::atomic<bool>* flag;
        std::thread thread;
        std::mutex control;
    };
    void setEnabled(Listener& listener, bool on, bool sap);
    void listenLoop(bool sap);

    Poco::Logger& logger_;
    std::atomic<bool> sap_{false};
    std::atomic<bool> mdns_{false};
    std::atomic<bool> dante_{false};
    std::atomic<bool> livewire_{false};
    Listener sapListener_{&sap_, {}, {}};
    Listener livewireListener_{&livewire_, {}, {}};

    mutable std::mutex ringMutex_;
    std::deque<Packet> ring_;

    std::mutex listenerMutex_;
    std::atomic<uint64_t> nextListenerId_{1};
    std::map<uint64_t, PacketListener> listeners_;
};

} // namespace tvq
