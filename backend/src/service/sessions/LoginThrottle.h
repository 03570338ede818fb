#pragma once
// Slows password guessing: after a few wrong passwords from one client, that client must
// wait before it may try again, twice as long after each further failure, up to a minute.
// A right password clears the client's record; a quiet quarter of an hour forgets it. A client
// turned away because the password checks were busy is held off for the "Retry-After" it was
// told. When checks are scarce, a client that has guessed wrong, or came back before it was told
// to, ranks behind one that has not.
// A client is a key (see Caller::lockOutKey); the records are capped, so a crowd of addresses
// cannot grow them without end.

#include "core/CappedMap.h"

#include <Poco/Net/IPAddress.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace tvq {

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kFreeFailures = 4;  // the fifth wrong password starts the first lock-out
    static constexpr std::chrono::seconds kFirstLock{1};
    static constexpr std::chrono::seconds kMaxLock{60};
    static constexpr std::chrono::minutes kForgetAfter{15};
    static constexpr std::size_t kMaxAddresses = 4096;
    static constexpr std::size_t kMaxKeyBytes = 128;

    explicit LoginThrottle(std::function<Clock::time_point()> now = Clock::now);

    // The one the login and password routes share.
    static LoginThrottle& shared();

    // Whole seconds (rounded up) the client must still wait after wrong passwords; 0 when it
    // may try now.
    int retryAfter(const std::string& key);
    // Whole seconds left of the hold after a busy refusal; 0 when none. A try while held off
    // (the "Retry-After" ignored) counts against the client's rank.
    int heldOff(const std::string& key);
    // How far back the client stands when checks are scarce: its wrong passwords and its tries
    // while held off since its record began (0 without one). Busy refusals themselves do not
    // count: a user turned away beside a crowd of guessers would soon stand as far back as they.
    int rank(const std::string& key);
    // Records a wrong password. Returns the length in seconds of the lock-out it starts,
    // 0 when it starts none.
    int failed(const std::string& key);
    // Records a busy refusal that told the client to come back after `hold`.
    void refusedBusy(const std::string& key, std::chrono::seconds hold);
    void succeeded(const std::string& key);

    // A direct caller's key is its address text.
    int retryAfter(const Poco::Net::IPAddress& address) { return retryAfter(address.toString()); }
    int failed(const Poco::Net::IPAddress& address) { return failed(address.toString()); }
    void succeeded(const Poco::Net::IPAddress& address) { succeeded(address.toString()); }

    std::size_t records();

private:
    struct Record {
        int failures = 0;
        int early = 0; // tries while held off
        Clock::time_point last{};
        Clock::time_point lockedUntil{};
        Clock::time_point heldUntil{};
    };
    // The key's record, made when missing (room made first); null when the key is too long.
    Record* recordOf(const std::string& key, Clock::time_point now); // mutex_ held
    const Record* liveRecord(const std::string& key, Clock::time_point now); // mutex_ held
    void makeRoom(Clock::time_point now); // mutex_ held
    // The key's record changed and marked heard of now (nothing when it cannot be kept).
    void touch(const std::string& key, const std::function<void(Record&, Clock::time_point)>& change);

    std::function<Clock::time_point()> now_;
    std::mutex mutex_;
    CappedMap<std::string, Record> records_;
};

} // namespace tvq
