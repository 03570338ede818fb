/*
 * Raises the process's soft limit for open descriptors to its hard limit, which needs no
 * privilege. A failure is logged as a warning and the program goes on with the old limit.
 */
#include "service/ProcessLimits.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tvq {

namespace {

// RLIM_INFINITY would otherwise print as a huge number.
std::string limitText(rlim_t value) {
    return value == RLIM_INFINITY ? std::string("unlimited") : std::to_string(value);
}

} // namespace

void raiseOpenFileLimit(Poco::Logger& log) {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        log.warning(std::string("Open file limit not read: ") + std::strerror(errno));
        return;
    }
    // Kept for the messages, because limit.rlim_cur is overwritten before the call.
    const rlim_t before = limit.rlim_cur;
    if (limit.rlim_cur != limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            log.warning("Open file limit not raised from " + limitText(before) + " to " +
                        limitText(limit.rlim_max) + ": " + std::strerror(errno));
            return;
        }
    }
    if (log.debug())
        log.debug("Open file limit: " + limitText(limit.rlim_cur) + " (was " + limitText(before) + ")");
}

} // namespace tvq
