#pragma once
// The places where password checks run. A check is a deliberately slow hash (a large share of a
// core for a good part of a second), so only a few run at once, whoever asks: a crowd of guessers
// costs the service those few cores and no more. Each client (a throttle key) runs one check at a
// time, and the last place is kept for privileged callers (loopback, a caller with a session), so
// they never wait behind guessers. A check that finds no place waits a short, bounded time in a
// short line ordered by rank: privileged callers first, then clients with the fewest wrong
// passwords, oldest first; a newcomer that ranks ahead of the last in a full
// line takes its place (that one is refused). Who is refused has run no hash. stop() refuses
// every wait and every later check. Any thread.

#include "core/SharePool.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace tvq {

class PasswordCheckPool {
public:
    struct Limits {
        std::size_t checks = 2;  // checks that run at once for anyone
        std::size_t reserve = 1; // places beside those for privileged callers only
        std::size_t waiting = 8; // checks that may wait for a place
        std::chrono::milliseconds maxWait{1000};
    };
    struct Caller {
        std::string key;         // the throttle key
        bool privileged = false; // loopback or a caller with a session
        int rank = 0;            // LoginThrottle::rank: higher waits behind lower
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
    // Line order: privileged first, then lower rank, then earlier arrival.
    using Place = std::pair<std::pair<int, int>, std::uint64_t>;

    Place placeOf(const Caller& caller);                                  // mutex_ held
    SharePool::Claim tryTake(const Caller& caller, SharePool::Refusal& why); // mutex_ held
    void handOut();                                                        // mutex_ held
    void ended(SharePool::Claim& claim);

    const Limits limits_;
    const std::shared_ptr<SharePool> places_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<Place, Waiter*> line_;
    std::uint64_t arrivals_ = 0;
    bool stopping_ = false;
};

} // namespace tvq
