#include "service/live/WsAddressCount.h"

#include <utility>

namespace tvq {

WsAddressCount::Claim::Claim(Claim&& other) noexcept
    : owner_(std::move(other.owner_)), host_(other.host_), granted_(std::exchange(other.granted_, false))
{
}

WsAddressCount::Claim& WsAddressCount::Claim::operator=(Claim&& other) noexcept
{
    if (this != &other) {
        release();
        owner_ = std::move(other.owner_);
        host_ = other.host_;
        granted_ = std::exchange(other.granted_, false);
    }
    return *this;
}

void WsAddressCount::Claim::release()
{
    if (owner_)
        owner_->release(host_);
    owner_.reset();
    granted_ = false;
}

std::shared_ptr<WsAddressCount> WsAddressCount::create(std::size_t maxPerAddress,
                                                       std::function<bool(const Poco::Net::IPAddress&)> exempt)
{
    std::shared_ptr<WsAddressCount> count(new WsAddressCount(maxPerAddress, std::move(exempt)));
    count->self_ = count;
    return count;
}

WsAddressCount::WsAddressCount(std::size_t maxPerAddress, std::function<bool(const Poco::Net::IPAddress&)> exempt)
    : max_(maxPerAddress), exempt_(std::move(exempt))
{
}

WsAddressCount::Claim WsAddressCount::claim(const Poco::Net::IPAddress& host)
{
    Claim claim;
    if (host.isLoopback() || (exempt_ && exempt_(host))) {
        claim.granted_ = true;
        return claim;
    }
    {
        std::lock_guard lock(mutex_);
        auto [it, added] = open_.try_emplace(host, 0);
        if (it->second >= max_) {
            if (added)
                open_.erase(it);
            return claim;
        }
        ++it->second;
    }
    claim.owner_ = self_.lock();
    claim.host_ = host;
    claim.granted_ = true;
    return claim;
}

void WsAddressCount::release(const Poco::Net::IPAddress& host)
{
    std::lock_guard lock(mutex_);
    auto it = open_.find(host);
    if (it != open_.end() && --it->second == 0)
        open_.erase(it);
}

} // namespace tvq
