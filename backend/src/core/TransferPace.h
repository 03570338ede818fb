#pragma once
// How long a transfer may wait on its peer: a whole body read or a whole reply sent, not each
// read or write on its own. A peer that moves a byte now and then keeps a gap-only clock going
// for ever; here every byte moved earns a little waiting time and the peer may use up no more
// than it earned: waiting in all at most grace + bytes / minimum rate, and never more than the
// gap at once. Only waits charged to the peer count: time the service spends between reads or
// writes, or is late in waking, is left out by the caller.
// One per transfer and thread.

#include <chrono>
#include <cstddef>
#include <string>

namespace tvq {

class TransferPace {
public:
    using Duration = std::chrono::steady_clock::duration;

    // The defaults are the floor of a request body, of the order the common web servers keep
    // by default: 20 s, and one second more for every 500 bytes that came. A body at any pace
    // above a few kbit/s passes however large; a byte a second is cut after about 20 s.
    struct Limits {
        // Waiting allowed before the first byte counts.
        std::chrono::milliseconds grace{20000};
        // Bytes a second the peer must keep up on average while it is waited for.
        std::size_t minBytesPerSecond = 500;
        // Longest single wait with no byte moved.
        std::chrono::milliseconds gap{10000};
        // Most waiting time the peer may have earned and not yet used (0: no such bound; never
        // less than the grace). What it earns beyond is lost, so a burst of bytes never buys
        // hours to trickle the rest in.
        std::chrono::milliseconds banked{0};
    };

    explicit TransferPace(Limits limits) : limits_(limits), left_(limits.grace) {}

    const Limits& limits() const { return limits_; }

    // Starts again from nothing (a next request on the same connection).
    void restart();

    // How long the next wait for the peer may last: the gap, or what is left of the allowance
    // when that is less; zero or less once the peer has used it up.
    Duration nextWait() const;

    // What is left of the allowance (it may be zero or less), the gap aside.
    Duration left() const;

    // Records one wait and the bytes it moved.
    void record(Duration waited, std::size_t bytes);

    std::size_t bytes() const { return bytes_; }
    Duration waited() const { return waited_; }

    // The longest a transfer of `bytes` may wait in all: grace + bytes / minimum rate.
    static Duration allowanceFor(const Limits& limits, std::size_t bytes);
    // "8 of 2097152 bytes after 5.0 s" style text for the log.
    std::string progressText(long long expectedBytes) const;

private:
    Limits limits_;
    std::size_t bytes_ = 0;
    Duration waited_{};
    Duration left_{}; // earned and not yet used
};

} // namespace tvq
