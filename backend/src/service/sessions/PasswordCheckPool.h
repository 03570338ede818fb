#pragma once
// The places where password checks run. A check is a deliberately slow hash (a large share of a
// core for a good part of a second), so only a few run at once, whoever asks: a crowd of guessers
// costs the service those few cores and no more. The last place is kept for privileged callers
// (loopback, a trusted proxy's admin) and the one before it for browsers with a valid device
// cookie as well, so neither waits behind strangers however many addresses they guess from.
// A check that finds no place waits its turn in a bounded line ordered by standing: privileged
// callers first, then device holders, then strangers; within each, the fewest wrong passwords
// first, then the client that had the fewest checks running or waiting when it came (so each
// client's first login goes before anyone's second), then the oldest. An office is one client
// of many browsers: its logins wait side by side, up to waitingPerClient of them. A stranger with
// wrong passwords behind it (rank above 0) is a guesser: it waits only guesserWait (none by
// default) and is refused when no place is free. One browser (a device, a session) sends one
// login at a time: its second while the first runs or waits is refused at once.
// A newcomer that ranks ahead of the last in a full line takes its place (that one is refused).
// Who is refused has run no hash. stop() refuses every wait and every later check. Any thread.

#include "core/SharePool.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

namespace tvq {

class PasswordCheckPool {
public:
    struct Limits {
        std::size_t checks = 2;        // checks that run at once for anyone
        std::size_t reserve = 1;       // places beside those for privileged callers only
        std::size_t deviceReserve = 1; // places beside those for device holders (and privileged callers)
        std::size_t waiting = 128;         // checks that may wait for a place
        std::size_t waitingPerClient = 64; // of those, one client's
        std::chrono::milliseconds maxWait{30000};
        std::chrono::milliseconds guesserWait{0}; // the wait of a stranger with wrong passwords
    };
    struct Caller {
        std::string key;         // the client: the throttle key, or the device's
        bool privileged = false; // loopback or a trusted proxy's admin
        int rank = 0;            // LoginThrottle::rank: higher waits behind lower
        bool device = false;     // holds a valid device cookie that keeps its standing
        std::string browser = {}; // one browser (a device, a session) that logs in once at a time; "" for none
    };

    // A place to run one check, given back when it ends (to the first in line).
    class Turn {
    public:
        Turn() = default;
        Turn(Turn&&) noexcept = default;
        Turn& operator=(Turn&& other) noexcept;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn() { end(); }
        explicit operator bool() const { return static_cast<bool>(claim_); }
        void end();

    private:
        friend class PasswordCheckPool;
        PasswordCheckPool* pool_ = nullptr;
        SharePool::Claim claim_;
        int standing_ = 0;
    };

    // Default limits: 2 checks or a quarter of the cores, whichever is more.
    static Limits defaultLimits();
    // The one the login and password routes share.
    static PasswordCheckPool& shared();

    explicit PasswordCheckPool(Limits limits);
    PasswordCheckPool(const PasswordCheckPool&) = delete;
    PasswordCheckPool& operator=(const PasswordCheckPool&) = delete;

    // A place for the caller's check, waiting for one at most maxWait; an empty turn, and why
    // in `refusal`, when none came (busy, or the service is stopping).
    Turn enter(const Caller& caller, std::string& refusal);

    // The client has just shown itself a guesser (a wrong password, or back before its
    // "Retry-After"): its strangers' checks still waiting are refused, as they would be now.
    void turnedGuesser(const std::string& key);

    // Refuses every waiting check and every later one.
    void stop();

    Limits limits() const { return limits_; }
    std::size_t running() const;
    std::size_t waiting() const;

private:
    enum class State { Waiting, Granted, Refused };
    struct Waiter {
        Caller caller;
        State state = State::Waiting;
        SharePool::Claim claim;
    };
    // Line order: privileged first, then device holders; then lower rank, then the client's
    // fewer checks in hand, then earlier arrival.
    using Place = std::tuple<int, int, std::size_t, std::uint64_t>;
    enum Standing { kPrivileged, kDevice, kStranger, kStandings };

    static Standing standingOf(const Caller& caller);
    static bool guesser(const Caller& caller);
    // What the shared places count: the browser, else the client; and the client beside it.
    static SharePool::Holder holderOf(const Caller& caller);
    // The caller's browser has a login running or waiting already.
    bool browserAlreadyIn(const Caller& caller) const;   // mutex_ held
    std::size_t waitingOf(const std::string& key) const; // mutex_ held
    void refuseWaitingStrangers(const std::string& key);  // mutex_ held
    // Makes room in a full line for a newcomer at `place`: false when everyone ranks ahead of it.
    bool makeRoom(const Place& place);                    // mutex_ held
    Place placeOf(const Caller& caller);                                  // mutex_ held
    SharePool::Claim tryTake(const Caller& caller, SharePool::Refusal& why); // mutex_ held
    void granted(Turn& turn, SharePool::Claim claim, const Caller& caller);
    void handOut();                                                        // mutex_ held
    void ended(SharePool::Claim& claim, int standing);

    const Limits limits_;
    const std::shared_ptr<SharePool> places_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<Place, Waiter*> line_;
    std::uint64_t arrivals_ = 0;
    std::size_t runningBy_[kStandings] = {}; // checks running, by the caller's standing
    bool stopping_ = false;
};

} // namespace tvq
