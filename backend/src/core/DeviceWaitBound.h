#pragma once
#include "core/TurnGate.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace tvq {

// HTTP workers that wait on devices (a rule fired by hand, a script run, a tree read), bounded
// together: a device may keep such a worker for its whole deadline (a 30 s Ember+ lookup, a
// 10 s BrightSign tree), and without a bound a few clients asking slow or silent devices hold
// every worker while /health, the listings and the logins wait. A few callers past the bound wait
// for a turn, first come first served, so a burst to a healthy slow device all goes through;
// past those, or once the wait runs out, a caller is refused (the route answers 503 with the
// reason and Retry-After) instead of holding a worker. Node threads that dispatch their own rules
// never pass it: they wait as the device does.
class DeviceWaitBound {
public:
    struct Limits {
        std::size_t atOnce = 6;  // workers waiting on devices
        std::size_t waiting = 4; // workers waiting for one of those turns
        std::chrono::milliseconds maxWait{5000};
    };

    // The bound of the service's HTTP workers, sized at start (limitsFor).
    static DeviceWaitBound& httpWorkers();

    // Three eighths of the workers wait on devices (6 of the 16) and a quarter more wait for a
    // turn (4), at least one each: a burst of hand firings, a tree view and a script run fit,
    // and six workers stay free for everything that never waits on a device, even while each of
    // the others waits out a device's full deadline. A turn is waited for at most 5 s, about
    // what a slow device's exchange takes; longer, the client is better told to come back.
    static Limits limitsFor(int workers);

    explicit DeviceWaitBound(Limits limits = limitsFor(16));
    void setLimits(Limits limits);
    Limits limits() const;
    std::size_t working() const;
    std::size_t waiting() const;

    // Held while a worker waits on a device; an empty one (false) was refused.
    using Pass = TurnGate::Pass;

    // A pass, possibly after a wait for a turn; an empty one with the reason in `refusal` when
    // too many wait already, the wait ran out or the service is stopping.
    Pass enter(std::string& refusal);

private:
    TurnGate gate_;
};

} // namespace tvq
