/*
 * Builds the text of one log line and keeps the date part between calls; append() changes that
 * cache without a lock, so one object serves one thread at a time.
 */
#include "service/logging/LogLineFormat.h"

#include <ctime>

namespace tvq {

const char* LogLineFormat::priorityName(int priority) {
    static const char* const names[] = {"",       "Fatal",  "Critical",    "Error", "Warning",
                                        "Notice", "Information", "Debug", "Trace"};
    return priority >= 1 && priority <= 8 ? names[priority] : "";
}

void LogLineFormat::append(std::string& out, const Poco::Timestamp& time, int priority, const std::string& source,
                           const std::string& text) {
    const std::int64_t second = time.epochTime();
    // Times of 12:00:05.2 and 12:00:05.9 share one stamp. second_ starts at INT64_MIN, so the
    // first call builds it.
    if (second != second_) {
        const std::time_t t = static_cast<std::time_t>(second);
        std::tm local{};
        localtime_r(&t, &local);
        stampLength_ = std::strftime(stamp_, sizeof stamp_, "%Y-%m-%d %H:%M:%S", &local);
        second_ = second;
    }
    out.append(stamp_, stampLength_);
    out += " [";
    out += priorityName(priority);
    out += "] ";
    out += source;
    out += ": ";
    out += text;
}

} // namespace tvq
