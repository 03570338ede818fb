#pragma once
// Slows password guessing: after a few wrong passwords from one client, that client must
// wait before it may try again, twice as long after each further failure, up to a minute.
// A right password clears the client's wrong passwords; a quiet quarter of an hour forgets the
// whole record. A client turned away (the password checks busy, or one login at a time) is held
// off for the "Retry-After" it was told: one hold at a time, so every browser of an office told
// to come back within it is back after it ends. When checks are scarce, a client that has guessed
// wrong, or came back before it was told to, ranks behind one that has not; a right password
// does not clear that (whoever knows the password may still ignore "Retry-After").
// A client is a key (see Caller::lockOutKey); the records are capped, so a crowd of addresses
// cannot grow them without end.

#include "core/CappedMap.h"

#include <Poco/Net/IPAddress.h>

#include <chrono>
#include <cstddef>
#include <deque>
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
    // Tries in the first part of a hold are a burst sent before its refusal could be read (an
    // office's browsers at once), not a client coming back early.
    static constexpr std::chrono::milliseconds kBurstGrace{500};
    // Returns owed to browsers told to come back (an office's, one each), and how long past its
    // time one is still owed.
    static constexpr std::size_t kMaxOwed = 64;
    static constexpr std::chrono::seconds kOwedFor{30};

    explicit LoginThrottle(std::function<Clock::time_point()> now = Clock::now);

    // The one the login and password routes share.
    static LoginThrottle& shared();

    // Whole seconds (rounded up) the client must still wait after wrong passwords; 0 when it
    // may try now.
    int retryAfter(const std::string& key);
    // Whole seconds left of the hold after a refusal; 0 when none. A try while held off past the
    // burst grace (the "Retry-After" ignored) counts against the client's rank.
    int heldOff(const std::string& key);
    // The key is held off past the burst grace and no browser of it was told to come back by now
    // (a try now comes back early); counts nothing against its rank, but takes up a return owed.
    bool early(const std::string& key);
    // Counts a try that came back early against the key's rank (one of its browsers did).
    void countEarly(const std::string& key);
    // How far back the client stands when checks are scarce: its wrong passwords and its tries
    // while held off since its record began (0 without one). Refusals themselves do not count:
    // a user turned away beside a crowd of guessers would soon stand as far back as they.
    int rank(const std::string& key);
    // Where the client stands in the password-check line: by its rank, and at a rank behind those
    // not held off now (a client told to come back later waits behind one that was not).
    int lineRank(const std::string& key);
    // Its wrong passwords alone (0 without a record).
    int failures(const std::string& key);
    // Records a wrong password. Returns the length in seconds of the lock-out it starts,
    // 0 when it starts none.
    int failed(const std::string& key);
    // Records a refusal that tells the client to come back after `hold`, unless it is held off
    // already; the whole seconds until its hold ends, what "Retry-After" says. Unless the try it
    // answers came back early, the client is owed one return at that time.
    int refusedBusy(const std::string& key, std::chrono::seconds hold);
    // A right password: its wrong passwords and lock-out are cleared, its early tries stay.
    void succeeded(const std::string& key);

    // Told when a full table forgets a record to make room, with its wrong passwords (under the
    // lock: it must not call back).
    using Forgotten = std::function<void(const std::string& key, int failures)>;
    void onForgotten(Forgotten forgotten);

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
        Clock::time_point heldSince{};
        // When each browser told to come back may do so, oldest first: one that comes back then
        // is not early, though a newer hold begun by another browser of the client runs.
        std::deque<Clock::time_point> owed;
        bool lastTryEarly = false; // the try now being answered came back early: it is owed nothing
    };
    // A try in the record's hold, past the burst grace, with no return owed by now; a return owed
    // by now is taken up by any try.
    static bool cameBackEarly(Record& r, Clock::time_point now);
    // The key's record, made when missing (room made first); null when the key is too long.
    Record* recordOf(const std::string& key, Clock::time_point now); // mutex_ held
    const Record* liveRecord(const std::string& key, Clock::time_point now); // mutex_ held
    void makeRoom(Clock::time_point now); // mutex_ held
    // The key's record changed and marked heard of now (nothing when it cannot be kept).
    void touch(const std::string& key, const std::function<void(Record&, Clock::time_point)>& change);

    std::function<Clock::time_point()> now_;
    std::mutex mutex_;
    CappedMap<std::string, Record> records_;
    Forgotten forgotten_;
};

} // namespace tvq
