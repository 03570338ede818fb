/*
 * Forwards a table's cap warning to logQuietly at warning priority.
 */
#include "core/CappedMap.h"

#include "core/QuietLog.h"

namespace tvq {

void logCapReached(Poco::Logger& logger, const std::string& text) {
    logQuietly(logger, Poco::Message::PRIO_WARNING, text);
}

} // namespace tvq
