#pragma once
// Logging a line without building a Poco::Message on the caller's thread: a message asks the
// kernel for the process id each time, which costs more than the rest of a busy rule firing's
// log line. Channels that format the line themselves take it as source, priority and text.

#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <string>

namespace tvq {

class LogLineSink {
public:
    virtual ~LogLineSink() = default;
    // The line of logger `source` at `priority`, stamped with the current time.
    virtual void logLine(const std::string& source, Poco::Message::Priority priority, std::string text) = 0;
};

// Logger::log(text, priority) with the same level check and outcome; a channel that is a
// LogLineSink gets the line directly.
void logLine(Poco::Logger& logger, Poco::Message::Priority priority, std::string text);

} // namespace tvq
