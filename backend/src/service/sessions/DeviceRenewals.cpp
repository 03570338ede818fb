#include "service/sessions/DeviceRenewals.h"

#include <algorithm>

namespace tvq {

DeviceRenewals& DeviceRenewals::shared()
{
    static DeviceRenewals renewals;
    return renewals;
}

bool DeviceRenewals::current(const std::string& device, std::int64_t issued, const std::string& mac) const
{
    std::lock_guard lock(mutex_);
    const auto found = devices_.find(device);
    if (found != devices_.end())
        return found->second.mac == mac;
    return issued > floor_;
}

void DeviceRenewals::renewed(const std::string& device, std::int64_t issued, const std::string& mac)
{
    std::lock_guard lock(mutex_);
    if (!devices_.count(device) && devices_.size() >= maxDevices_ && !devices_.empty()) {
        // Forget the device renewed longest ago; every cookie as old as its last one goes with it.
        const auto oldest = std::min_element(devices_.begin(), devices_.end(), [](const auto& a, const auto& b) {
            return a.second.issued < b.second.issued;
        });
        floor_ = std::max(floor_, oldest->second.issued);
        devices_.erase(oldest);
    }
    devices_[device] = {issued, mac};
}

} // namespace tvq
