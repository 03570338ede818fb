/*
 * Builds each message under the logger's own name and swallows any exception.
 */
#include "facility/QuietLog.h"

namespace tvq {

void logQuietly(Poco::Logger& logger, Poco::Message::Priority prio, const std::string& text) {
    try {
        logger.log(Poco::Message(logger.name(), text, prio));
    } catch (...) {
    }
}

} // namespace tvq
