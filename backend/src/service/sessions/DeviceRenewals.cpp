#include "service/sessions/DeviceRenewals.h"

#include <chrono>

namespace tvq {

namespace {

std::int64_t wallSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

DeviceRenewals::DeviceRenewals(std::int64_t started, std::size_t maxDevices, std::size_t maxPerClient)
    : started_(started), maxDevices_(maxDevices), maxPerClient_(maxPerClient)
{
}

DeviceRenewals& DeviceRenewals::shared()
{
    static DeviceRenewals renewals(wallSeconds());
    return renewals;
}

bool DeviceRenewals::presented(const std::string& device, const Cookie& cookie)
{
    std::lock_guard lock(mutex_);
    const auto found = devices_.find(device);
    if (found == devices_.end())
        return cookie.issued < started_ && cookie.issued > floor_;
    Record& r = found->second;
    if (cookie.mac.empty())
        return false;
    if (cookie.mac == r.current.mac) {
        r.touched = ++touches_; // shown by its browser: in use, the last of its client's to forget
        return true;
    }
    if (cookie.mac != r.renewed.mac)
        return false;
    r.current = r.renewed; // the browser has the renewed cookie: the one before is spent
    r.renewed = {};
    r.touched = ++touches_;
    return true;
}

void DeviceRenewals::issued(const std::string& device, const std::string& client, const Cookie& cookie)
{
    std::lock_guard lock(mutex_);
    Record& r = recordOf(device, client);
    r.current = cookie;
    r.renewed = {};
}

void DeviceRenewals::renewed(const std::string& device, const std::string& client, const Cookie& brought,
                             const Cookie& renewed)
{
    std::lock_guard lock(mutex_);
    const bool known = devices_.count(device) > 0;
    Record& r = recordOf(device, client);
    if (!known) {
        r.current = brought; // a cookie of a run before: it stands on until the renewed one is shown
        r.before = brought.issued;
    }
    r.renewed = renewed;
}

void DeviceRenewals::spend(const std::string& device)
{
    std::lock_guard lock(mutex_);
    // A record that matches no cookie (kept with the device's client, or, for a device of a run
    // before, with the other spent ones).
    const auto found = devices_.find(device);
    Record& r = recordOf(device, found == devices_.end() ? std::string("spent devices") : found->second.client);
    r.current = {};
    r.renewed = {};
}

std::size_t DeviceRenewals::devices() const
{
    std::lock_guard lock(mutex_);
    return devices_.size();
}

DeviceRenewals::Record& DeviceRenewals::recordOf(const std::string& device, const std::string& client)
{
    auto found = devices_.find(device);
    if (found == devices_.end()) {
        makeRoomFor(client);
        found = devices_.emplace(device, Record{}).first;
        found->second.client = client;
        ++perClient_[client];
    }
    found->second.touched = ++touches_;
    return found->second;
}

void DeviceRenewals::makeRoomFor(const std::string& client)
{
    // Past the client's share its own least recently used device goes (the one whose cookie was
    // issued or shown longest ago); in a full table that of the client holding the most.
    std::string from;
    const auto own = perClient_.find(client);
    if (own != perClient_.end() && own->second >= maxPerClient_) {
        from = client;
    } else if (devices_.size() >= maxDevices_) {
        std::size_t most = 0;
        for (const auto& [owner, count] : perClient_)
            if (count > most) {
                most = count;
                from = owner;
            }
    } else {
        return;
    }
    auto oldest = devices_.end();
    for (auto it = devices_.begin(); it != devices_.end(); ++it)
        if (it->second.client == from && (oldest == devices_.end() || it->second.touched < oldest->second.touched))
            oldest = it;
    if (oldest != devices_.end())
        forget(oldest);
}

void DeviceRenewals::forget(std::map<std::string, Record>::iterator it)
{
    // Its cookies of this run are unrecorded now, so they stand no more; the one of a run before
    // it was made from, and any older, go under the floor.
    if (it->second.before != INT64_MIN)
        floor_ = std::max(floor_, it->second.before);
    const auto owner = perClient_.find(it->second.client);
    if (owner != perClient_.end() && --owner->second == 0)
        perClient_.erase(owner);
    devices_.erase(it);
}

} // namespace tvq
