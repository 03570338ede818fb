/*
 * Drops a line below the logger's level or without a channel, else hands it to a line sink or logs
 * it as a message.
 */
#include "core/LogLine.h"

#include <utility>

namespace tvq {

void logLine(Poco::Logger& logger, Poco::Message::Priority priority, std::string text) {
    if (!logger.is(priority)) return;
    Poco::Channel::Ptr channel = logger.getChannel();
    if (!channel) return;
    if (auto* sink = dynamic_cast<LogLineSink*>(channel.get())) {
        sink->logLine(logger.name(), priority, std::move(text));
        return;
    }
    logger.log(Poco::Message(logger.name(), text, priority));
}

} // namespace tvq
