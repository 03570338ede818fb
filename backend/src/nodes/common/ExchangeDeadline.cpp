/*
 * Turns a budget into a fixed end point on the steady clock, so changes to the wall clock don't
 * move it. Callers ask for the next socket wait before each step; the answer shrinks as the end
 * nears, and once it has passed the same call throws instead. The object holds no state that
 * changes after construction.
 */
#include "nodes/common/ExchangeDeadline.h"

#include "core/DeadlineRecord.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace tvq::nodes {

ExchangeDeadline::ExchangeDeadline(std::chrono::milliseconds budget)
    : budget_(budget), eachWait_(budget), end_(std::chrono::steady_clock::now() + budget) {}

// end_ is computed from budget_, so budget_ must stay declared before it: members are initialised
// in declaration order.
ExchangeDeadline::ExchangeDeadline(const ExchangeWaits& waits)
    : budget_(waits.total()), eachWait_(waits.each), end_(std::chrono::steady_clock::now() + budget_) {}

bool ExchangeDeadline::expired() const { return std::chrono::steady_clock::now() >= end_; }

Poco::Timespan ExchangeDeadline::left() const {
    const auto rest = std::chrono::duration_cast<std::chrono::microseconds>(end_ - std::chrono::steady_clock::now());
    if (rest.count() <= 0) throwExpired();
    return Poco::Timespan(std::max<Poco::Timespan::TimeDiff>(rest.count(), 1000));
}

Poco::Timespan ExchangeDeadline::nextWait() const {
    // With waits of 5 s and a count of 2, the whole is 10 s: after 2 s this gives 5 s, after 7 s
    // only the remaining 3 s.
    const Poco::Timespan rest = left();
    const Poco::Timespan each(std::chrono::duration_cast<std::chrono::microseconds>(eachWait_).count());
    return std::min(rest, each);
}

namespace {

// Whole seconds print without a decimal: 5000 ms gives "5", 2500 ms gives "2.5".
std::string secondsText(std::chrono::milliseconds span) {
    char seconds[32];
    const long long ms = span.count();
    if (ms % 1000 == 0)
        std::snprintf(seconds, sizeof seconds, "%lld", ms / 1000);
    else
        std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(ms) / 1000.0);
    return seconds;
}

} // namespace

bool ExchangeDeadline::waitIsTheRest(const Poco::Timespan& wait) const {
    return wait.totalMicroseconds() < std::chrono::duration_cast<std::chrono::microseconds>(eachWait_).count();
}

std::string ExchangeDeadline::expiredText() const {
    return "no complete reply within " + secondsText(budget_) + " s";
}

std::string ExchangeDeadline::waitExpiredText() const { return "no answer within " + secondsText(eachWait_) + " s"; }

void ExchangeDeadline::throwExpired() const {
    // A socket's time-out set to the rest may fire a hair before this clock reaches the end: the
    // deadline has passed for whoever catches what is thrown.
    std::this_thread::sleep_until(end_);
    const std::string text = expiredText();
    // Recorded before the throw, since nothing after it runs.
    noteMissedDeadline(text);
    throw Poco::TimeoutException(text);
}

} // namespace tvq::nodes
