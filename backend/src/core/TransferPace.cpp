/*
 * Keeps a running balance of the time a transfer may still wait: it starts at the grace, waits
 * draw it down and moved bytes raise it. The caller asks for the next wait, waits no longer than
 * that, then records the time and bytes, which sets the balance for the next round.
 */
#include "core/TransferPace.h"

#include <algorithm>
#include <cstdio>

namespace tvq {

void TransferPace::restart()
{
    bytes_ = 0;
    waited_ = Duration{};
    left_ = std::chrono::duration_cast<Duration>(limits_.grace);
}

TransferPace::Duration TransferPace::allowanceFor(const Limits& limits, std::size_t bytes)
{
    // A rate of 0 counts as 1, which keeps the division defined.
    const auto earned = std::chrono::duration_cast<Duration>(
        std::chrono::duration<double>(double(bytes) / double(std::max<std::size_t>(1, limits.minBytesPerSecond))));
    return std::chrono::duration_cast<Duration>(limits.grace) + earned;
}

TransferPace::Duration TransferPace::left() const
{
    return left_;
}

TransferPace::Duration TransferPace::nextWait() const
{
    return std::min<Duration>(left(), std::chrono::duration_cast<Duration>(limits_.gap));
}

void TransferPace::record(Duration waited, std::size_t bytes)
{
    // A zero or negative wait costs nothing, yet its bytes still earn time.
    if (waited > Duration{}) {
        waited_ += waited;
        left_ -= waited;
    }
    bytes_ += bytes;
    // The grace is taken off again, so 1000 bytes at 500 a second add just 2 s.
    left_ += allowanceFor(limits_, bytes) - std::chrono::duration_cast<Duration>(limits_.grace);
    // Never less than the grace: a peer may always be as far behind as it may be at the start.
    if (limits_.banked.count() > 0)
        left_ = std::min(left_, std::chrono::duration_cast<Duration>(std::max(limits_.banked, limits_.grace)));
}

std::string TransferPace::progressText(long long expectedBytes) const
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", std::chrono::duration<double>(waited_).count());
    std::string text = std::to_string(bytes_);
    if (expectedBytes >= 0)
        text += " of " + std::to_string(expectedBytes);
    return text + " bytes after " + seconds + " s of waiting";
}

} // namespace tvq
