/*
 * Passes a line on to logLine and swallows whatever it throws, so callers need no handler.
 */
#include "core/QuietLog.h"

#include "core/LogLine.h"

namespace tvq {

void logQuietly(Poco::Logger& logger, Poco::Message::Priority priority, const std::string& text) {
    try {
        logLine(logger, priority, text);
    } catch (...) {
    }
}

} // namespace tvq
