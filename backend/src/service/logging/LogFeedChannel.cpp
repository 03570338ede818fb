/*
 * Shows each log line to SetRefusal and the feed on the logging thread before the next channel
 * gets it; an exception from those two is swallowed so that the line still goes on.
 */
#include "service/logging/LogFeedChannel.h"

#include "service/logging/LogFeed.h"

#include "core/SetRefusal.h"

#include <utility>

namespace tvq {

// nextSink_ is a second view of the channel that next_ holds, or null when that channel is no
// LogLineSink; next_ is declared first, so it is already set here.
LogFeedChannel::LogFeedChannel(Poco::AutoPtr<Poco::Channel> next, LogFeed& feed)
    : next_(std::move(next)), nextSink_(dynamic_cast<LogLineSink*>(next_.get())), feed_(feed) {}

void LogFeedChannel::log(const Poco::Message& msg) {
    try {
        SetRefusal::noteLogged(msg.getPriority(), msg.getText());
        feed_.record(msg.getPriority(), msg.getText());
    } catch (...) {
        // The file gets the line whatever the feed does.
    }
    if (next_) next_->log(msg);
}

void LogFeedChannel::logLine(const std::string& source, Poco::Message::Priority priority, std::string text) {
    try {
        SetRefusal::noteLogged(priority, text);
        feed_.record(priority, text);
    } catch (...) {
    }
    if (nextSink_)
        nextSink_->logLine(source, priority, std::move(text));
    else if (next_)
        next_->log(Poco::Message(source, text, priority));
}

void LogFeedChannel::open() {
    if (next_) next_->open();
}

void LogFeedChannel::close() {
    if (next_) next_->close();
}

} // namespace tvq
