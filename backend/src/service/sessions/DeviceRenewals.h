#pragma once
// Which of a device's cookies is its current one. A login renews the device's cookie: the one
// it brought is spent from then on, so a copy left behind (an older cookie of the same browser,
// a stolen one) counts for nothing. The records are capped; forgetting one raises a floor
// instead, and no cookie issued at or before the floor counts unless it is its device's recorded
// current one: a spent cookie never stands again, at the cost that a browser whose cookie fell
// below the floor logs in once as a new browser. Records live in memory: after a restart a
// device's older cookies count again until its next login. Any thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace tvq {

class DeviceRenewals {
public:
    static constexpr std::size_t kMaxDevices = 4096;

    explicit DeviceRenewals(std::size_t maxDevices = kMaxDevices) : maxDevices_(maxDevices) {}

    // The one the login route shares.
    static DeviceRenewals& shared();

    // The cookie of `device` issued at `issued` with the MAC `mac` is the device's current one.
    bool current(const std::string& device, std::int64_t issued, const std::string& mac) const;
    // The device's cookie was renewed: the one issued at `issued` with `mac` is its current one.
    void renewed(const std::string& device, std::int64_t issued, const std::string& mac);

private:
    struct Current {
        std::int64_t issued = 0;
        std::string mac;
    };
    const std::size_t maxDevices_;
    mutable std::mutex mutex_;
    std::map<std::string, Current> devices_;
    std::int64_t floor_ = INT64_MIN;
};

} // namespace tvq
