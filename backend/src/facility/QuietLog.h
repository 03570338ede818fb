#pragma once
#include <Poco/Logger.h>

#include <string>

namespace tvq {

// Writes one log line; a failing log channel never disturbs the service's own threads.
void logQuietly(Poco::Logger& logger, Poco::Message::Priority prio, const std::string& text);

} // namespace tvq
