#include "service/sessions/LoginThrottle.h"

#include <algorithm>

namespace tvq {

LoginThrottle::LoginThrottle(std::function<Clock::time_point()> now) : now_(std::move(now)) {}

LoginThrottle& LoginThrottle::shared()
{
    static LoginThrottle throttle;
    return throttle;
}

int LoginThrottle::retryAfter(const Poco::Net::IPAddress& address)
{
    std::lock_guard lock(mutex_);
    auto it = records_.find(address);
    if (it == records_.end())
        return 0;
    const auto now = now_();
    if (it->second.lockedUntil <= now)
        return 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(it->second.lockedUntil - now);
    return int((left.count() + 999) / 1000);
}

int LoginThrottle::failed(const Poco::Net::IPAddress& address)
{
    std::lock_guard lock(mutex_);
    const auto now = now_();
    auto it = records_.find(address);
    if (it == records_.end()) {
        makeRoom(now);
        it = records_.emplace(address, Record{}).first;
    }
    Record& r = it->second;
    if (r.failures > 0 && now - r.last >= kForgetAfter)
        r = Record{};
    r.last = now;
    if (++r.failures <= kFreeFailures)
        return 0;
    // 1, 2, 4, ... seconds; the shift stops growing long before it could overflow.
    const int doublings = std::min(r.failures - kFreeFailures - 1, 16);
    const auto lockout = std::min<std::chrono::seconds>(kFirstLock * (1 << doublings), kMaxLock);
    r.lockedUntil = now + lockout;
    return int(lockout.count());
}

void LoginThrottle::succeeded(const Poco::Net::IPAddress& address)
{
    std::lock_guard lock(mutex_);
    records_.erase(address);
}

void LoginThrottle::makeRoom(Clock::time_point now)
{
    if (records_.size() < kMaxAddresses)
        return;
    for (auto it = records_.begin(); it != records_.end();)
        it = now - it->second.last >= kForgetAfter ? records_.erase(it) : std::next(it);
    if (records_.size() < kMaxAddresses)
        return;
    // Still full: forget the address that failed longest ago and is not locked out.
    auto victim = records_.end();
    for (auto it = records_.begin(); it != records_.end(); ++it)
        if (it->second.lockedUntil <= now && (victim == records_.end() || it->second.last < victim->second.last))
            victim = it;
    if (victim == records_.end())
        victim = records_.begin();
    records_.erase(victim);
}

} // namespace tvq
