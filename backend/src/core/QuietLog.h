#pragma once
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <string>

namespace tvq {

// Writes one log line from a worker thread; a failing log channel never disturbs that thread.
void logQuietly(Poco::Logger& logger, Poco::Message::Priority priority, const std::string& text);

} // namespace tvq
