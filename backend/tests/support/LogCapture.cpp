#include "support/LogCapture.h"

#include "core/SetRefusal.h"

#include <atomic>

namespace tvq::test {

class LogCapture::Sink : public Poco::Channel {
public:
    // Taking the lock once orders the last write of a detached node thread before the
    // lines are freed when the logger goes at exit.
    ~Sink() override { std::lock_guard<std::mutex> lock(mutex); }
    void log(const Poco::Message& message) override {
        // As the service's root channel does.
        SetRefusal::noteLogged(message.getPriority(), message.getText());
        {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(Line{message.getPriority(), message.getText()});
        }
        changed.notify_all();
    }

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Line> lines;
};

LogCapture::LogCapture() : sink_(new Sink) {
    static std::atomic<unsigned> counter{0};
    logger_ = &Poco::Logger::get("tvq.test.capture." + std::to_string(++counter));
    logger_->setChannel(Poco::Channel::Ptr(sink_.get(), true));
    logger_->setLevel(Poco::Message::PRIO_TRACE);
}

// The logger stays registered (threads that outlive the test may still write to it);
// the sink keeps collecting harmlessly.
LogCapture::~LogCapture() = default;

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(sink_->mutex);
    return sink_->lines;
}

std::size_t LogCapture::count(const std::string& part) const {
    std::lock_guard<std::mutex> lock(sink_->mutex);
    std::size_t n = 0;
    for (const Line& line : sink_->lines)
        if (line.text.find(part) != std::string::npos) ++n;
    return n;
}

std::size_t LogCapture::count(const std::string& part, Poco::Message::Priority priority) const {
    std::lock_guard<std::mutex> lock(sink_->mutex);
    std::size_t n = 0;
    for (const Line& line : sink_->lines)
        if (line.priority == priority && line.text.find(part) != std::string::npos) ++n;
    return n;
}

bool LogCapture::waitFor(const std::string& part, std::size_t times, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(sink_->mutex);
    return sink_->changed.wait_for(lock, timeout, [&] {
        std::size_t n = 0;
        for (const Line& line : sink_->lines)
            if (line.text.find(part) != std::string::npos) ++n;
        return n >= times;
    });
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(sink_->mutex);
    sink_->lines.clear();
}

} // namespace tvq::test
