#pragma once
// How long a transfer may wait on its peer: a whole body read or a whole reply sent, not each
// read or write on its own. A peer that moves a byte now and then keeps a gap-only clock going
// for ever; here every byte moved earns a little waiting time and the peer may use up no more
// than it earned: waiting in all at most grace + bytes / minimum rate, and never more than the
// gap at once. Time spent by the service itself between reads or writes does not count.
// One per transfer and thread.

#include <chrono>
#include <cstddef>
#include <string>

namespace tvq {

class TransferPace {
public:
    using Duration = std::chrono::steady_clock::duration;

    struct Limits {
        // Waiting allowed before the first byte counts: a healthy peer starts within a round trip.
        std::chrono::milliseconds grace{5000};
        // Bytes a second the peer must keep up on average while it is waited for: a quarter of
        // a 1 Mbit/s link, so a slow link that slows down further still passes.
        std::size_t minBytesPerSecond = 32 * 1024;
        // Longest single wait with no byte moved.
        std::chrono::milliseconds gap{10000};
    };

    explicit TransferPace(Limits limits) : limits_(limits) {}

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
};

} // namespace tvq
