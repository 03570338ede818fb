#include "facility/MonitorLimits.h"

namespace tvq {

std::string MonitorLimits::refusal(std::size_t running, std::size_t runningForClient, std::size_t openDescriptors,
                                   std::size_t descriptorLimit) const {
    if (running >= maxSessions)
        return "too many monitor sessions (at most " + std::to_string(maxSessions) + ")";
    if (runningForClient >= maxSessionsPerClient)
        return "too many monitor sessions for this client (at most " + std::to_string(maxSessionsPerClient) + ")";
    const std::size_t needed = openDescriptors + descriptorsPerSession + descriptorReserve;
    if (needed < openDescriptors || needed > descriptorLimit) return "too few free file descriptors for a monitor session";
    return {};
}

} // namespace tvq
