#pragma once
#include <Poco/Net/IPAddress.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace tvq {

// The WebSocket connections of each remote address. An upgraded connection leaves the HTTP
// front and with it the front's per-address cap, so it is counted here for as long as it
// lasts: without this one address could open connections (each a thread, a descriptor and
// its own snapshots) until every other browser's share of the send budget is too small for
// its first snapshot. Loopback and the addresses `exempt` names (trusted reverse proxies,
// with many browsers behind one address) are not capped.
class WsAddressCount {
public:
    // The front's own cap of connections per address (HttpFrontLimits::maxConnectionsPerAddress):
    // an address holds no more WebSockets than it may hold connections of any kind.
    static constexpr std::size_t kMaxPerAddress = 64;

    // Held while its connection lasts; an empty one (false) was refused.
    class Claim {
    public:
        Claim() = default;
        Claim(Claim&& other) noexcept;
        Claim& operator=(Claim&& other) noexcept;
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        ~Claim() { release(); }
        explicit operator bool() const { return granted_; }

    private:
        friend class WsAddressCount;
        void release();
        std::shared_ptr<WsAddressCount> owner_; // null for an uncapped address
        Poco::Net::IPAddress host_;
        bool granted_ = false;
    };

    static std::shared_ptr<WsAddressCount> create(std::size_t maxPerAddress = kMaxPerAddress,
                                                  std::function<bool(const Poco::Net::IPAddress&)> exempt = {});

    // One more connection of `host`; an empty claim when the address holds its maximum.
    Claim claim(const Poco::Net::IPAddress& host);
    std::size_t maxPerAddress() const { return max_; }

private:
    WsAddressCount(std::size_t maxPerAddress, std::function<bool(const Poco::Net::IPAddress&)> exempt);
    void release(const Poco::Net::IPAddress& host);

    std::weak_ptr<WsAddressCount> self_;
    const std::size_t max_;
    const std::function<bool(const Poco::Net::IPAddress&)> exempt_;
    std::mutex mutex_;
    std::map<Poco::Net::IPAddress, std::size_t> open_; // capped addresses with a connection
};

} // namespace tvq
