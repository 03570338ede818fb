#pragma once
// The text of one log line: "%Y-%m-%d %H:%M:%S [%p] %s: %t" in local time. The date and time
// text is made once per second and reused for every line of that second.

#include <Poco/Timestamp.h>

#include <cstdint>
#include <string>

namespace tvq {

class LogLineFormat {
public:
    // Appends the line (without line end) to `out`. Priority names follow POCO's numbering
    // (1 Fatal ... 8 Trace).
    void append(std::string& out, const Poco::Timestamp& time, int priority, const std::string& source,
                const std::string& text);

    static const char* priorityName(int priority);

private:
    std::int64_t second_ = INT64_MIN;
    char stamp_[32] = {};
    std::size_t stampLength_ = 0;
};

} // namespace tvq
