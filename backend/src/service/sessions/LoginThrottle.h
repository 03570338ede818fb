#pragma once
// Slows password guessing: after a few wrong passwords from one address, that address must
// wait before it may try again, twice as long after each further failure, up to a minute.
// A right password clears the address's record; a quiet quarter of an hour forgets it.

#include <Poco/Net/IPAddress.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>

namespace tvq {

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kFreeFailures = 4;  // the fifth wrong password starts the first lock-out
    static constexpr std::chrono::seconds kFirstLock{1};
    static constexpr std::chrono::seconds kMaxLock{60};
    static constexpr std::chrono::minutes kForgetAfter{15};
    static constexpr std::size_t kMaxAddresses = 4096;

    explicit LoginThrottle(std::function<Clock::time_point()> now = Clock::now);

    // The one the login and password routes share.
    static LoginThrottle& shared();

    // Whole seconds (rounded up) the address must still wait; 0 when it may try now.
    int retryAfter(const Poco::Net::IPAddress& address);
    // Records a wrong password. Returns the length in seconds of the lock-out it starts,
    // 0 when it starts none.
    int failed(const Poco::Net::IPAddress& address);
    void succeeded(const Poco::Net::IPAddress& address);

private:
    struct Record {
        int failures = 0;
        Clock::time_point last{};
        Clock::time_point lockedUntil{};
    };
    void makeRoom(Clock::time_point now); // mutex_ held

    std::function<Clock::time_point()> now_;
    std::mutex mutex_;
    std::map<Poco::Net::IPAddress, Record> records_;
};

} // namespace tvq
