#pragma once
#include "core/SharePool.h"

#include <Poco/Net/IPAddress.h>

#include <cstddef>
#include <functional>
#include <memory>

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
        explicit operator bool() const { return uncapped_ || bool(place_); }

    private:
        friend class WsAddressCount;
        SharePool::Claim place_; // empty for an uncapped address
        bool uncapped_ = false; // loopback or exempt: holds no place
    };

    static std::shared_ptr<WsAddressCount> create(std::size_t maxPerAddress = kMaxPerAddress,
                                                  std::function<bool(const Poco::Net::IPAddress&)> exempt = {});

    // One more connection of `host`; an empty claim when the address holds its maximum.
    Claim claim(const Poco::Net::IPAddress& host);
    std::size_t maxPerAddress() const { return max_; }

private:
    WsAddressCount(std::size_t maxPerAddress, std::function<bool(const Poco::Net::IPAddress&)> exempt);

    const std::size_t max_;
    const std::function<bool(const Poco::Net::IPAddress&)> exempt_;
    const std::shared_ptr<SharePool> places_; // a share per address, no bound in all
};

} // namespace tvq
