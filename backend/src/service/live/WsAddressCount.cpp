/*
 * Caps the WebSocket connections of each address through a pool with no effective total and no
 * reserve, letting loopback and exempted addresses pass uncounted.
 */
#include "service/live/WsAddressCount.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace tvq {

std::shared_ptr<WsAddressCount> WsAddressCount::create(std::size_t maxPerAddress,
                                                       std::function<bool(const Poco::Net::IPAddress&)> exempt)
{
    return std::shared_ptr<WsAddressCount>(new WsAddressCount(maxPerAddress, std::move(exempt)));
}

WsAddressCount::WsAddressCount(std::size_t maxPerAddress, std::function<bool(const Poco::Net::IPAddress&)> exempt)
    : max_(maxPerAddress), exempt_(std::move(exempt)),
      places_(SharePool::create({std::numeric_limits<std::uint64_t>::max(), maxPerAddress, 0}))
{
}

WsAddressCount::Claim WsAddressCount::claim(const Poco::Net::IPAddress& host)
{
    Claim claim;
    // These claims take no place in the pool; the flag alone marks them as admitted. Without an
    // exempt function only loopback passes this way.
    if (host.isLoopback() || (exempt_ && exempt_(host))) {
        claim.uncapped_ = true;
        return claim;
    }
    std::string refusal;
    claim.place_ = places_->take({host.toString(), false}, 1, refusal);
    return claim;
}

} // namespace tvq
