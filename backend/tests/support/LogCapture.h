#pragma once
#include "support/HangDeadline.h"

#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace tvq::test {

// A logger of its own (unique name, all levels) whose lines are kept for the test to read.
// Safe to log into from any thread.
class LogCapture {
public:
    struct Line {
        Poco::Message::Priority priority;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    Poco::Logger& logger() { return *logger_; }

    std::vector<Line> lines() const;
    // Lines whose text contains `part` (and, when given, has that priority).
    std::size_t count(const std::string& part) const;
    std::size_t count(const std::string& part, Poco::Message::Priority priority) const;
    bool contains(const std::string& part) const { return count(part) > 0; }
    // Waits until `times` lines contain `part`; false on timeout.
    bool waitFor(const std::string& part, std::size_t times = 1,
                 std::chrono::milliseconds timeout = kHangDeadline) const;
    void clear();

private:
    class Sink;
    Poco::AutoPtr<Sink> sink_;
    Poco::Logger* logger_;
};

} // namespace tvq::test
