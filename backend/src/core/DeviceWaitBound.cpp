#include "core/DeviceWaitBound.h"

#include "core/DeviceExchanges.h"

#include <algorithm>
#include <optional>

namespace tvq {

namespace {

TurnGate::Limits gateLimits(const DeviceWaitBound::Limits& limits) {
    return {limits.atOnce, limits.waiting, limits.maxWait};
}

} // namespace

DeviceWaitBound& DeviceWaitBound::httpWorkers() {
    static DeviceWaitBound bound;
    return bound;
}

DeviceWaitBound::Limits DeviceWaitBound::limitsFor(int workers) {
    const std::size_t n = static_cast<std::size_t>(std::max(workers, 0));
    Limits limits;
    limits.atOnce = std::max<std::size_t>(1, n * 3 / 8);
    limits.waiting = std::max<std::size_t>(1, n / 4);
    return limits;
}

// The service's stop is the registry's: the gate asks it under its own lock (an atomic read).
DeviceWaitBound::DeviceWaitBound(Limits limits)
    : gate_(gateLimits(limits), [] { return DeviceExchanges::process().stopping(); }) {}

void DeviceWaitBound::setLimits(Limits limits) { gate_.setLimits(gateLimits(limits)); }

DeviceWaitBound::Limits DeviceWaitBound::limits() const {
    const TurnGate::Limits held = gate_.limits();
    Limits limits;
    limits.atOnce = held.atOnce;
    limits.waiting = held.waiting;
    limits.maxWait = held.maxWait;
    return limits;
}

std::size_t DeviceWaitBound::working() const { return gate_.working(); }

std::size_t DeviceWaitBound::waiting() const { return gate_.waiting(); }

DeviceWaitBound::Pass DeviceWaitBound::enter(std::string& refusal) {
    refusal.clear();
    DeviceExchanges& exchanges = DeviceExchanges::process();
    // Declared before the gate is entered, so it leaves after the gate's lock is given back: its
    // registry's lock is never taken under the gate's (the registry's stop takes the gate's under
    // its own, through wake()).
    std::optional<DeviceExchanges::Registration> stopWatch;
    TurnGate::Entry entry;
    Pass pass = gate_.enter(entry, [&] {
        // The service's stop ends the wait at once: the registry's stop wakes it.
        stopWatch.emplace(exchanges, [this] { gate_.wake(); });
    });
    switch (entry.outcome) {
    case TurnGate::Outcome::Entered:
        break;
    case TurnGate::Outcome::Stopping:
        refusal = DeviceExchanges::stoppingText();
        break;
    case TurnGate::Outcome::TooManyWaiting:
        refusal = "busy: " + std::to_string(entry.working) + " requests wait on devices (at most " +
                  std::to_string(entry.limits.atOnce) + " at once) and " + std::to_string(entry.waiting) +
                  " wait for their turn; try again shortly";
        break;
    case TurnGate::Outcome::WaitRanOut:
        refusal = "busy: no turn to wait on a device within " +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(entry.limits.maxWait).count()) +
                  " s (" + std::to_string(entry.limits.atOnce) + " at once); try again shortly";
        break;
    }
    return pass;
}

} // namespace tvq
