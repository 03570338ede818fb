/*
 * Takes log lines from calling threads into a bounded queue, from which one writer thread formats
 * them and hands them to the wrapped channel in joined messages. log() and logLine() both go
 * through add(), which queues a line, drops it when the queue is full, or writes it in the
 * caller's thread once closing has begun. The writer, in run(), swaps the queue out under the
 * mutex and writes without it. flush() and close() wait on counters and flags the writer updates
 * under that mutex.
 */
#include "service/logging/AsyncLogChannel.h"

#include "service/logging/LogLineFormat.h"

#include <Poco/Exception.h>

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tvq {

namespace {

// Bytes a waiting line costs beyond its texts (entry, time stamp, priority).
constexpr std::size_t kLineOverhead = 64;
// A round of gathering ends early once this many lines wait: at high rates the write then
// carries as much as a round would, and the queue stays small.
constexpr std::size_t kGatherBelow = 2048;
// The writer hands on what is queued at least this often.
constexpr std::chrono::milliseconds kIdleWait{100};

} // namespace

// Owned jointly by the channel and the writer thread, so a writer that close() leaves behind still
// has valid state after the channel is gone.
struct AsyncLogChannel::Shared {
    struct Entry {
        Poco::Timestamp time;
        int priority = Poco::Message::PRIO_INFORMATION;
        std::string source;
        std::string text;
    };

    Shared(Poco::AutoPtr<Poco::Channel> channel, Limits bounds) : out(std::move(channel)), limits(bounds) {}

    Poco::AutoPtr<Poco::Channel> out;
    const Limits limits;

    std::mutex mutex;
    std::condition_variable wake;    // the writer waits on it
    std::condition_variable written; // flush and close wait on it
    std::vector<Entry> queue;
    std::size_t queuedBytes = 0;
    std::uint64_t pendingDropped = 0; // dropped since the last warning
    std::uint64_t droppedTotal = 0;
    std::uint64_t queuedCount = 0;
    std::uint64_t writtenCount = 0;
    bool writerIdle = false;
    bool gathering = false; // the writer waits for more lines before it writes (see run)
    bool flushWanted = false;
    bool stopping = false;
    bool writerDone = false;
    bool reportedFailure = false;

    std::mutex directMutex; // lines after close are written by their callers, one at a time
    LogLineFormat directFormat;
    std::string directText;

    // Called with `mutex` held.
    void queueDropWarning(const Poco::Timestamp& time) {
        Entry warning{time, Poco::Message::PRIO_WARNING, "Logging",
                      "Log queue full: " + std::to_string(pendingDropped) + " lines dropped"};
        queuedBytes += warning.text.size() + kLineOverhead;
        queue.push_back(std::move(warning));
        ++queuedCount;
        // Only the count for the next warning restarts; droppedTotal keeps growing for
        // droppedLines().
        pendingDropped = 0;
    }

    // No exception may leave this: on the writer thread it would end the process, and in a direct
    // write it would reach the code that logs.
    void handOn(const std::string& text, int priority) {
        if (text.empty()) return;
        try {
            out->log(Poco::Message("", text, static_cast<Poco::Message::Priority>(priority)));
        } catch (const Poco::Exception& e) {
            reportFailure(e.displayText());
        } catch (const std::exception& e) {
            reportFailure(e.what());
        } catch (...) {
            reportFailure("unknown error");
        }
    }

    void reportFailure(const std::string& why) {
        // Just the first failure is printed, so a channel that keeps failing does not flood the
        // error output.
        if (reportedFailure) return;
        reportedFailure = true;
        std::cerr << "Log write failed: " << why << '\n';
    }

    // Formats the lines and hands them on in messages of at most limits.batchBytes.
    void writeBatch(const std::vector<Entry>& batch, LogLineFormat& format, std::string& text) {
        text.clear();
        int priority = Poco::Message::PRIO_TRACE;
        for (const Entry& entry : batch) {
            if (!text.empty()) text += '\n';
            format.append(text, entry.time, entry.priority, entry.source, entry.text);
            // In Poco a smaller number is more severe, so the joined message gets the priority of
            // its worst line: information (6) and error (3) go out together as error.
            if (entry.priority < priority) priority = entry.priority;
            // Tested after the line is added, so the line that crosses the bound still goes out
            // whole in this message.
            if (text.size() >= limits.batchBytes) {
                handOn(text, priority);
                text.clear();
                priority = Poco::Message::PRIO_TRACE;
            }
        }
        handOn(text, priority);
    }

    void run() {
        LogLineFormat format;
        std::string text;
        std::vector<Entry> batch;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            while (queue.empty() && !stopping) {
                writerIdle = true;
                // The timed wait means that a missed wake-up delays queued lines by at most
                // kIdleWait.
                wake.wait_for(lock, kIdleWait);
            }
            writerIdle = false;
            if (queue.empty()) break; // stopping, and everything is out
            if (!stopping && !flushWanted && queue.size() < kGatherBelow) {
                gathering = true;
                wake.wait_for(lock, limits.gatherTime,
                              [this] { return stopping || flushWanted || queue.size() >= kGatherBelow; });
                gathering = false;
            }
            // The queue gets the emptied batch vector and its capacity back, and callers can go on
            // adding lines during a slow write. Lines being written no longer count against the
            // limits.
            batch.swap(queue);
            queuedBytes = 0;
            lock.unlock();
            writeBatch(batch, format, text);
            const std::size_t count = batch.size();
            batch.clear();
            // After a burst the large buffer is freed; smaller ones are kept for reuse.
            if (batch.capacity() > limits.lines / 4) batch.shrink_to_fit();
            lock.lock();
            writtenCount += count;
            // If lines arrived during the write, the flag stays set, so the next round skips
            // gathering for a flush that may wait for them.
            if (queue.empty()) flushWanted = false;
            written.notify_all();
        }
        writerDone = true;
        written.notify_all();
    }

    void add(Entry entry) {
        const std::size_t bytes = entry.text.size() + entry.source.size() + kLineOverhead;
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!stopping) {
                // After drops the warning goes in ahead of the line, so both need a place. With a
                // limit of 1000 and 999 queued, a line fits if nothing was dropped, but is dropped
                // as well if a warning is due.
                const std::size_t need = pendingDropped ? 2 : 1;
                const bool full = queue.size() + need > limits.lines ||
                                  (!queue.empty() && queuedBytes + bytes > limits.bytes);
                if (full) {
                    ++pendingDropped;
                    ++droppedTotal;
                    return;
                }
                if (pendingDropped) queueDropWarning(entry.time);
                queue.push_back(std::move(entry));
                queuedBytes += bytes;
                ++queuedCount;
                // Clearing writerIdle below makes the first caller the one that wakes an idle
                // writer; later callers skip the notify.
                const bool notify = writerIdle || (gathering && queue.size() >= kGatherBelow);
                writerIdle = false;
                lock.unlock();
                if (notify) wake.notify_one();
                return;
            }
            // Closing: lines queued before this one go first.
            written.wait_for(lock, std::chrono::seconds(5), [this] { return writerDone; });
        }
        writeDirect(std::move(entry));
    }

    void writeDirect(Entry entry) {
        std::lock_guard<std::mutex> lock(directMutex);
        directText.clear();
        directFormat.append(directText, entry.time, entry.priority, entry.source, entry.text);
        handOn(directText, entry.priority);
    }
};

AsyncLogChannel::AsyncLogChannel(Poco::AutoPtr<Poco::Channel> out) : AsyncLogChannel(std::move(out), Limits()) {}

AsyncLogChannel::AsyncLogChannel(Poco::AutoPtr<Poco::Channel> out, Limits limits)
    : shared_(std::make_shared<Shared>(std::move(out), limits)) {
    try {
        // The thread captures a copy of the shared pointer and not this, so it never touches the
        // channel object itself.
        writer_ = std::thread([shared = shared_] { shared->run(); });
    } catch (const std::system_error&) {
        // Without a writer every line is written by its caller.
        std::lock_guard<std::mutex> lock(shared_->mutex);
        // With both flags set, add() goes to writeDirect() without waiting, and flush() and
        // close() return at once.
        shared_->stopping = true;
        shared_->writerDone = true;
    }
}

AsyncLogChannel::~AsyncLogChannel() { close(); }

void AsyncLogChannel::log(const Poco::Message& msg) {
    shared_->add(Shared::Entry{msg.getTime(), msg.getPriority(), msg.getSource(), msg.getText()});
}

void AsyncLogChannel::logLine(const std::string& source, Poco::Message::Priority priority, std::string text) {
    shared_->add(Shared::Entry{Poco::Timestamp(), priority, source, std::move(text)});
}

bool AsyncLogChannel::flush(std::chrono::milliseconds wait) {
    Shared& s = *shared_;
    std::unique_lock<std::mutex> lock(s.mutex);
    // Lines queued later do not prolong the wait: with 120 queued so far and 100 written, it ends
    // once writtenCount reaches 120.
    const std::uint64_t target = s.queuedCount;
    s.flushWanted = true;
    // A writer that is busy writing needs no wake-up, as it sees flushWanted before it gathers
    // again.
    if (s.writerIdle || s.gathering) {
        s.writerIdle = false;
        s.wake.notify_one();
    }
    // False means the time ran out first.
    return s.written.wait_for(lock, wait, [&s, target] { return s.writtenCount >= target || s.writerDone; });
}

void AsyncLogChannel::close() { close(std::chrono::seconds(5)); }

void AsyncLogChannel::close(std::chrono::milliseconds wait) {
    std::lock_guard<std::mutex> closing(closeMutex_);
    Shared& s = *shared_;
    bool done = false;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        if (!s.stopping) {
            s.stopping = true;
            // Drops not yet announced get their warning now, because add() queues nothing more
            // once stopping is set.
            if (s.pendingDropped) s.queueDropWarning(Poco::Timestamp());
            s.wake.notify_one();
        }
        done = s.written.wait_for(lock, wait, [&s] { return s.writerDone; });
    }
    // True after an earlier close, or when the thread could not be started.
    if (!writer_.joinable()) return;
    // A writer stuck on a dead disk is left behind; it owns what it uses.
    if (done)
        writer_.join();
    else
        writer_.detach();
}

std::uint64_t AsyncLogChannel::droppedLines() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->droppedTotal;
}

} // namespace tvq
