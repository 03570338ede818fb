#pragma once
// A log channel that never makes its caller wait for the disk: a line is formatted and
// written by one writer thread, many lines at a time, to the channel behind it.

#include "core/LogLine.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Message.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace tvq {

class AsyncLogChannel : public Poco::Channel, public LogLineSink {
public:
    struct Limits {
        std::size_t lines = 131072;      // lines waiting at most
        std::size_t bytes = 16u << 20;   // text waiting at most
        std::size_t batchBytes = 64u << 10; // text handed on in one message at most
        // A writer woken for a few lines gathers more for up to this long before it writes
        // them, so that a stream of lines costs one write and wake-up per round, not per line.
        // A flush or close ends the round at once. At most 100 ms: lines reach the file at
        // least that often.
        std::chrono::milliseconds gatherTime{20};
    };

    // `out` receives each batch as one message whose text is the formatted lines joined by
    // line ends (without a final one), so a file or console channel writes it in one go.
    explicit AsyncLogChannel(Poco::AutoPtr<Poco::Channel> out);
    AsyncLogChannel(Poco::AutoPtr<Poco::Channel> out, Limits limits);

    // Queues the line. When the queue is full the line is dropped and counted; the next line
    // that fits is preceded by a warning with the count.
    void log(const Poco::Message& msg) override;
    void logLine(const std::string& source, Poco::Message::Priority priority, std::string text) override;

    // Waits (at most `wait`) until every line queued before the call has been handed on.
    bool flush(std::chrono::milliseconds wait = std::chrono::seconds(5));

    // Hands on everything queued and stops the writer (waiting at most `wait` for it).
    // Lines logged afterwards are written on the caller's thread.
    void close() override;
    void close(std::chrono::milliseconds wait);

    // Lines dropped because the queue was full, since construction.
    std::uint64_t droppedLines() const;

    struct Shared;

protected:
    ~AsyncLogChannel() override;

private:
    std::shared_ptr<Shared> shared_;
    std::mutex closeMutex_;
    std::thread writer_;
};

} // namespace tvq
