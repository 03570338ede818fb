#pragma once
#include <Poco/Timespan.h>

#include <chrono>
#include <string>

namespace tvq::nodes {

// The waits one exchange with a healthy device may take: `count` waits (the connect, each
// reply) of at most `each` apiece. Their sum bounds the whole exchange, so a device that is
// slow at every step but answers each within `each` gets through, and one that trickles
// byte by byte is still cut off.
struct ExchangeWaits {
    std::chrono::milliseconds each;
    int count;
    constexpr std::chrono::milliseconds total() const { return each * count; }
};

// One time limit for a whole request/reply exchange with a device: connecting, sending the
// request and reading the whole reply together, not each read on its own, so a device that
// answers one byte at a time cannot keep the caller (an HTTP worker, a script) beyond it.
// A value type: copies share the same end.
class ExchangeDeadline {
public:
    // The limit of the device HTTP exchanges; kinds with a limit of their own name it.
    static constexpr std::chrono::milliseconds kDefaultBudget{5000};

    explicit ExchangeDeadline(std::chrono::milliseconds budget = kDefaultBudget);
    // The whole exchange within the sum of `waits`, and every single wait within its `each`.
    explicit ExchangeDeadline(const ExchangeWaits& waits);

    std::chrono::milliseconds budget() const { return budget_; }
    bool expired() const;
    std::chrono::steady_clock::time_point end() const { return end_; }
    // The time left, at least 1 ms (a socket time-out of 0 would mean "wait for ever").
    // Throws Poco::TimeoutException with expiredText() once the deadline has passed.
    Poco::Timespan left() const;
    // What one wait (a connect, a send, a receive) may take now: left(), or less when each
    // wait has a bound of its own. Throws as left() does.
    Poco::Timespan nextWait() const;
    // Whether a wait of `wait` (from nextWait) ends with the whole deadline rather than at one
    // wait's own bound: its time-out is then the deadline's.
    bool waitIsTheRest(const Poco::Timespan& wait) const;
    // "no answer within 5 s": one wait ran out before the whole deadline.
    std::string waitExpiredText() const;
    // "no complete reply within 5 s" (or "… 2.5 s").
    std::string expiredText() const;
    // Throws Poco::TimeoutException with expiredText(), having told the device call gate of the
    // calling thread that its call missed the deadline (core/DeadlineRecord).
    [[noreturn]] void throwExpired() const;

private:
    std::chrono::milliseconds budget_;
    std::chrono::milliseconds eachWait_;
    std::chrono::steady_clock::time_point end_;
};

} // namespace tvq::nodes
