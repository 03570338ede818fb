#pragma once
// Which of a device's cookies stand. A device this run issued a cookie to has a record: its
// current cookie and, after a login renewed it, the renewed one. The renewed cookie spends the
// current one only once the browser presents it: a browser whose login answer was lost still
// holds the cookie it brought, and that keeps its standing until the new one is shown. A copy
// left behind (an older cookie, a stolen one) counts for nothing once its device moved on.
// Cookies issued before this run started (records live in memory) stand until their device's
// next login records it. The records are bounded per client (the one that logged the device in)
// and in all: a client past its share forgets its own least recently used device (the one whose
// cookie was issued or shown longest ago), a full table that of the client that holds the most,
// so no number of logins from one client forgets another's device, nor one its browser keeps
// showing. A forgotten device's cookies of this run stand no more; one made
// from a cookie of a run before raises a floor under which such cookies stand no more either.
// Any thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace tvq {

class DeviceRenewals {
public:
    static constexpr std::size_t kMaxDevices = 4096;
    static constexpr std::size_t kMaxDevicesPerClient = 64;

    // `started`: when this run began (wall-clock seconds), the cookies issued before it are of a
    // run before.
    explicit DeviceRenewals(std::int64_t started, std::size_t maxDevices = kMaxDevices,
                            std::size_t maxPerClient = kMaxDevicesPerClient);

    // The one the login route shares.
    static DeviceRenewals& shared();

    struct Cookie {
        std::int64_t issued = 0;
        std::string mac;
    };

    // The device's cookie stands: its current one, or its renewed one (which then becomes its
    // current one, the one before spent).
    bool presented(const std::string& device, const Cookie& cookie);
    // A new device of `client` was issued its first cookie.
    void issued(const std::string& device, const std::string& client, const Cookie& cookie);
    // A login with the device's standing cookie `brought` renewed it to `renewed`: both stand
    // until the browser presents `renewed`.
    void renewed(const std::string& device, const std::string& client, const Cookie& brought, const Cookie& renewed);
    // No cookie of the device stands any more (its standing was taken and its record is
    // forgotten elsewhere).
    void spend(const std::string& device);

    std::size_t devices() const;

private:
    struct Record {
        std::string client;
        Cookie current;
        Cookie renewed;
        std::uint64_t touched = 0;
        std::int64_t before = INT64_MIN; // the cookie of a run before it was made from
    };
    void makeRoomFor(const std::string& client); // mutex_ held
    void forget(std::map<std::string, Record>::iterator it); // mutex_ held
    Record& recordOf(const std::string& device, const std::string& client); // mutex_ held

    const std::int64_t started_;
    const std::size_t maxDevices_;
    const std::size_t maxPerClient_;
    mutable std::mutex mutex_;
    std::map<std::string, Record> devices_;
    std::map<std::string, std::size_t> perClient_;
    std::uint64_t touches_ = 0;
    std::int64_t floor_ = INT64_MIN;
};

} // namespace tvq
