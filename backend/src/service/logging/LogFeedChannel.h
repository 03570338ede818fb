#pragma once
// The root log channel: shows each line to the live log feed and to the thread's SetRefusal,
// then hands it on unchanged.

#include "core/LogLine.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>

namespace tvq {

class LogFeed;

class LogFeedChannel : public Poco::Channel, public LogLineSink {
public:
    LogFeedChannel(Poco::AutoPtr<Poco::Channel> next, LogFeed& feed);

    void log(const Poco::Message& msg) override;
    void logLine(const std::string& source, Poco::Message::Priority priority, std::string text) override;
    void open() override;
    void close() override;

private:
    Poco::AutoPtr<Poco::Channel> next_;
    LogLineSink* nextSink_;
    LogFeed& feed_;
};

} // namespace tvq
