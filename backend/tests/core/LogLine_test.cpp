/*
 * Sends lines through a Poco logger into channels that keep what they receive, to show which route
 * logLine takes. A channel that is also a LogLineSink gets source, priority and text through
 * logLine, another gets a Poco::Message, and in both cases the logger's level filters first.
 */
#include "core/LogLine.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvq {
namespace {

// Records what arrives, as a message or as a line.
class Recorder : public Poco::Channel, public LogLineSink {
public:
    void log(const Poco::Message& msg) override { got.push_back("message " + msg.getSource() + ": " + msg.getText()); }
    void logLine(const std::string& source, Poco::Message::Priority priority, std::string text) override {
        got.push_back("line " + source + " " + std::to_string(priority) + ": " + text);
    }
    std::vector<std::string> got;
};

// A plain channel: only Poco::Channel.
class Plain : public Poco::Channel {
public:
    void log(const Poco::Message& msg) override {
        got.push_back(msg.getSource() + " " + std::to_string(msg.getPriority()) + ": " + msg.getText());
    }
    std::vector<std::string> got;
};

TEST(LogLine, SinksGetTheLinePlainChannelsAMessageAndTheLevelHolds) {
    Poco::Logger& logger = Poco::Logger::get("LogLineTest");
    logger.setLevel(Poco::Message::PRIO_INFORMATION);

    Poco::AutoPtr<Recorder> sink(new Recorder);
    logger.setChannel(sink);
    logLine(logger, Poco::Message::PRIO_INFORMATION, "fired");
    logLine(logger, Poco::Message::PRIO_DEBUG, "below the level");
    // Poco's priorities grow as they matter less: information is 6 and debug 7, so the second line
    // stops at the level. The prefix "line" proves that log() was not called.
    EXPECT_EQ(sink->got, std::vector<std::string>{"line LogLineTest 6: fired"});

    Poco::AutoPtr<Plain> plain(new Plain);
    logger.setChannel(plain);
    logLine(logger, Poco::Message::PRIO_WARNING, "warned");
    logLine(logger, Poco::Message::PRIO_TRACE, "below the level");
    // The level set at the start still holds after the change of channel.
    EXPECT_EQ(plain->got, std::vector<std::string>{"LogLineTest 4: warned"});

    logger.setChannel(nullptr);
    logLine(logger, Poco::Message::PRIO_ERROR, "nowhere"); // no channel: nothing, no crash
}

} // namespace
} // namespace tvq
