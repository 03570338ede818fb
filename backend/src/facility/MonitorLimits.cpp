/*
 * Checks the total, then the client's share, then the descriptors, and returns the text for the
 * first bound that fails. The counts exclude the new session, hence >=: with 32 running of 32, one
 * more is refused.
 */
#include "facility/MonitorLimits.h"

#include "core/ProcessBudget.h"

namespace tvq {

std::string MonitorLimits::refusal(std::size_t running, std::size_t runningForClient, std::size_t openDescriptors,
                                   std::size_t descriptorLimit) const {
    if (running >= maxSessions)
        return "too many monitor sessions (at most " + std::to_string(maxSessions) + ")";
    if (runningForClient >= maxSessionsPerClient)
        return "too many monitor sessions for this client (at most " + std::to_string(maxSessionsPerClient) + ")";
    if (ProcessBudget{openDescriptors, descriptorLimit, descriptorReserve}.roomFor(descriptorsPerSession) == 0)
        return "too few free file descriptors for a monitor session";
    return {};
}

} // namespace tvq
