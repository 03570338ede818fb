#include "nodes/common/ExchangeDeadline.h"

#include "core/DeadlineRecord.h"

#include <Poco/Exception.h>

#include <cstdio>

namespace tvq::nodes {

ExchangeDeadline::ExchangeDeadline(std::chrono::milliseconds budget)
    : budget_(budget), end_(std::chrono::steady_clock::now() + budget) {}

bool ExchangeDeadline::expired() const { return std::chrono::steady_clock::now() >= end_; }

Poco::Timespan ExchangeDeadline::left() const {
    const auto rest = std::chrono::duration_cast<std::chrono::microseconds>(end_ - std::chrono::steady_clock::now());
    if (rest.count() <= 0) throwExpired();
    return Poco::Timespan(std::max<Poco::Timespan::TimeDiff>(rest.count(), 1000));
}

std::string ExchangeDeadline::expiredText() const {
    char seconds[32];
    const long long ms = budget_.count();
    if (ms % 1000 == 0)
        std::snprintf(seconds, sizeof seconds, "%lld", ms / 1000);
    else
        std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(ms) / 1000.0);
    return std::string("no complete reply within ") + seconds + " s";
}

void ExchangeDeadline::throwExpired() const {
    const std::string text = expiredText();
    noteMissedDeadline(text);
    throw Poco::TimeoutException(text);
}

} // namespace tvq::nodes
