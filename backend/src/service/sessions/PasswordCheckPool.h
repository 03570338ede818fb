#pragma once
// The places where password checks run. A check is a deliberately slow hash (a large share of a
// core for a good part of a second), so only a few run at once, whoever asks: a crowd of guessers
// costs the service those few cores and no more. The last place is kept for privileged callers
// (loopback, a trusted proxy's admin) and the one before it for browsers with a valid device
// cookie as well, so neither waits behind strangers however many addresses they guess from.
// A check that finds no place waits in a bounded line, and each time a place frees it goes to the
// best-ranked waiting check by what its client has done up to now: privileged callers first, then
// device holders, then strangers, then (in the same order) clients that guessed wrong or came back
// before their "Retry-After"; within each, the lowest rank (wrong passwords, tries back before
// "Retry-After"), then the client with the fewest checks running now, then clients in turn (the
// one served longest ago first), then the oldest. An office is one client of many browsers: its
// logins wait side by side, up to waitingPerClient of them. A stranger with wrong passwords
// behind it (rank above 0 when it came) is a guesser: it waits only guesserWait (none by default)
// and is refused when no place is free. One browser (a device, a session) sends one login at a
// time: its second while the first runs or waits is refused at once, and says so.
// No check waits longer than a few seconds (maxWait): one that would not be checked within it, by
// the pace checks have run at, is refused at once, also when a better-ranked one comes after it.
// Who is refused has run no hash. stop() refuses every wait and every later check. Any thread.

#include "core/SharePool.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tvq {

class PasswordCheckPool {
public:
    struct Limits {
        std::size_t checks = 2;        // checks that run at once for anyone
        std::size_t reserve = 1;       // places beside those for privileged callers only
        std::size_t deviceReserve = 1; // places beside those for device holders (and privileged callers)
        std::size_t waiting = 128;         // checks that may wait for a place
        std::size_t waitingPerClient = 64; // of those, one client's
        std::chrono::milliseconds maxWait{3000}; // also what a wait may come to by the pace of checks
        std::chrono::milliseconds guesserWait{0}; // the wait of a stranger with wrong passwords
    };
    struct Caller {
        std::string key;         // the client: the throttle key, or the device's
        bool privileged = false; // loopback or a trusted proxy's admin
        int rank = 0;            // wrong passwords when it came: a stranger's above 0 makes it a guesser
        bool device = false;     // holds a valid device cookie that keeps its standing
        std::string browser = {}; // one browser (a device, a session) that logs in once at a time; "" for none
        // Its client's rank now (LoginThrottle::rank: higher waits behind lower), asked whenever the
        // line is ordered; without it `rank`. Called under the pool's lock: it must not call back.
        std::function<int()> rankNow = {};
    };
    enum class Refused { None, Busy, OneAtATime, Stopping };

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
        std::chrono::steady_clock::time_point since_{};
    };

    // Default limits: 2 checks or a quarter of the cores, whichever is more.
    static Limits defaultLimits();
    // The one the login and password routes share.
    static PasswordCheckPool& shared();

    explicit PasswordCheckPool(Limits limits);
    PasswordCheckPool(const PasswordCheckPool&) = delete;
    PasswordCheckPool& operator=(const PasswordCheckPool&) = delete;

    // A place for the caller's check, waiting for one at most maxWait; an empty turn, and why
    // in `refusal` (and `why`), when none came (busy, one login at a time, or the service stopping).
    Turn enter(const Caller& caller, std::string& refusal, Refused* why = nullptr);

    // The client has just shown itself a guesser (a wrong password, or back before its
    // "Retry-After"): its strangers' checks still waiting are refused, as they would be now.
    void turnedGuesser(const std::string& key);

    // Refuses every waiting check and every later one.
    void stop();

    Limits limits() const { return limits_; }
    std::size_t running() const;
    std::size_t waiting() const;
    // How long a check has taken lately (what a wait is reckoned by).
    std::chrono::milliseconds pace() const;

private:
    enum class State { Waiting, Granted, Refused };
    struct Waiter {
        Caller caller;
        std::uint64_t arrival = 0;
        State state = State::Waiting;
        SharePool::Claim claim;
    };
    enum Standing { kPrivileged, kDevice, kStranger, kStandings };
    // Where a waiter stands now: standing (behind every standing when its client was heedless),
    // rank, its client's checks running, when its client was last served, arrival; lower first.
    using Order = std::tuple<int, int, std::uint64_t, std::uint64_t, std::uint64_t>;

    static Standing standingOf(const Caller& caller);
    static bool guesser(const Caller& caller);
    // What the shared places count: the browser, else the client; and the client beside it.
    static SharePool::Holder holderOf(const Caller& caller);
    // The caller's browser has a login running or waiting already.
    bool browserAlreadyIn(const Caller& caller) const;   // mutex_ held
    std::size_t waitingOf(const std::string& key) const; // mutex_ held
    void refuseWaitingStrangers(const std::string& key);  // mutex_ held
    Order orderOf(const Caller& caller, std::uint64_t arrival) const; // mutex_ held
    // The waiters in the order a freed place goes to them.
    std::vector<Waiter*> ordered() const; // mutex_ held
    // Checks of this standing that get a place within maxWait by the pace of checks.
    std::size_t withinWait(Standing standing) const; // mutex_ held
    // Refuses the waiters that would no longer be checked within maxWait, and, in a line past its
    // bound, the last; false when `newcomer` itself is one of them (it is taken out of the line).
    bool trimLine(const Waiter* newcomer); // mutex_ held
    void refuse(Waiter* waiter);           // mutex_ held
    SharePool::Claim tryTake(const Caller& caller, SharePool::Refusal& why); // mutex_ held
    void granted(Turn& turn, SharePool::Claim claim, const Caller& caller);
    void handOut();                                                        // mutex_ held
    void ended(SharePool::Claim& claim, int standing, std::chrono::steady_clock::duration took);

    const Limits limits_;
    const std::shared_ptr<SharePool> places_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Waiter*> line_;
    std::uint64_t arrivals_ = 0;
    std::uint64_t grants_ = 0;
    std::map<std::string, std::uint64_t> lastServed_; // client -> the grant it had last
    std::chrono::microseconds pace_{250000};
    std::size_t runningBy_[kStandings] = {}; // checks running, by the caller's standing
    bool stopping_ = false;
};

} // namespace tvq
