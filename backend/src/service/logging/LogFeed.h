#pragma once
// The warnings and errors of the log, as the browsers see them: the latest failure of each
// rule being fired and of each node being connected (lines logged under a LogSubject), and
// the most recent other warning and error lines. Browsers get what is kept right after they
// connect ("tolvareen.log.snapshot") and what changed since, a batch at a time
// ("tolvareen.log.entries"), so a flood of failing firings costs them a few messages a
// second, not one per line. The snapshot holds the newest of what is kept up to a byte
// bound, so it stays quick to build and to send however many rules fail. It is one text
// shared by every browser that connects before the next batch goes out: what changed since it
// was built is still waiting for that batch, which reaches them too. So a crowd of browsers
// connecting while rules fail gets a few snapshots a second, not one copy each.

#include "core/LogSubject.h"
#include "service/live/WsSharedText.h"

#include <Poco/Message.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tvq {

class LogFeed {
public:
    struct Limits {
        std::size_t subjects = 16384;     // rules and nodes remembered; the least recent goes first
        std::size_t recentLines = 200;    // other warning and error lines remembered
        std::size_t batchEntries = 1000;  // entries in one published batch; the rest wait
        std::size_t textBytes = 2000;     // a longer line is cut (on a character boundary) before it is kept
        // The snapshot a browser gets on connecting: 256 KiB reaches it within a second even
        // over a slow link, and holds about 250 typical failures (at least 110 of the longest
        // lines), more than one screen of the app shows. Each browser holds it until it has
        // read it, and while rules keep failing a new one is built with each batch: a crowd
        // connecting then holds a few of them a second.
        std::size_t snapshotBytes = 256 * 1024;
        std::chrono::milliseconds interval{250}; // between published batches
    };

    struct Entry {
        int64_t timeMs = 0;
        Poco::Message::Priority priority = Poco::Message::PRIO_WARNING;
        LogSubject::Kind kind = LogSubject::Kind::None;
        std::string subject; // the rule's or node's id
        bool failed = true;  // false only for a rule's firing that went through after a failure
        std::string text;
    };

    LogFeed();
    explicit LogFeed(Limits limits);
    ~LogFeed();
    LogFeed(const LogFeed&) = delete;
    LogFeed& operator=(const LogFeed&) = delete;

    // Every line logged, on the logging thread. Keeps warnings and errors; of a rule's
    // information lines only those that report a failed write (" (FAIL: "), and the first
    // good firing after a failure, which clears it.
    void record(Poco::Message::Priority priority, const std::string& text);

    // Hands a "tolvareen.log.entries" message to `publish` whenever something was kept since
    // the last one, at most once per interval, on a thread of its own until stop().
    void startPublishing(std::function<void(std::string)> publish);
    void stop();

    // "tolvareen.log.snapshot": the newest of what is kept, at most Limits::snapshotBytes,
    // oldest first. The same text until the feed changes, or while publishing, until the
    // next batch is taken.
    WsText snapshotMessage() const;
    std::vector<Entry> entries() const;

    // The service's own feed, fed by the root log channel.
    static LogFeed& process();

private:
    using Key = std::string; // kind letter + id
    void keepSubject(Key key, Entry entry);
    // With mutex_ held: the newest entries, each as its JSON text, newest first, together
    // within `bytes`.
    std::vector<std::string> newestWithin(std::size_t bytes) const;
    std::string takeBatchMessage();
    void run();

    const Limits limits_;
    mutable std::mutex mutex_;
    std::list<Key> order_; // least recently changed first
    struct Slot {
        Entry entry;
        std::list<Key>::iterator position;
    };
    std::unordered_map<Key, Slot> subjects_;
    std::deque<Entry> recent_;
    std::unordered_set<Key> pendingSubjects_;
    std::deque<Entry> pendingLines_;
    std::atomic<std::size_t> failedRules_{0}; // rules whose kept entry is a failure
    uint64_t version_ = 0;                      // counts changes of what is kept
    mutable WsText snapshot_;                   // of snapshotVersion_
    mutable uint64_t snapshotVersion_ = 0;
    uint64_t batchesTaken_ = 0;              // batches taken for publishing
    mutable uint64_t snapshotBatches_ = 0;   // batchesTaken_ when snapshot_ was built
    bool publishing_ = false;

    std::function<void(std::string)> publish_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tvq
