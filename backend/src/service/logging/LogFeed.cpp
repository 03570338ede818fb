/*
 * Keeps the latest failure of each rule and node plus the newest other serious lines, and turns
 * them into messages for browsers. Logging threads enter through record(), which filters and cuts
 * a line, adds it to what is kept and marks it pending. One publishing thread takes the pending
 * part, once per interval, and hands it to the callback. Snapshots are built from the kept part on
 * the caller's thread. One mutex guards both parts; version_ and batchesTaken_ tell
 * snapshotMessage() whether its cached text may still be handed out.
 */
#include "service/logging/LogFeed.h"

#include "core/JsonTextWriter.h"
#include "core/Utf8Cut.h"
#include "service/live/WsSnapshots.h"

#include <Poco/Timestamp.h>

#include <utility>

namespace tvq {

namespace {

const char* levelName(Poco::Message::Priority priority) {
    switch (priority) {
    case Poco::Message::PRIO_FATAL: return "fatal";
    case Poco::Message::PRIO_CRITICAL: return "critical";
    case Poco::Message::PRIO_ERROR: return "error";
    case Poco::Message::PRIO_WARNING: return "warning";
    case Poco::Message::PRIO_NOTICE: return "notice";
    default: return "information";
    }
}

// POCO numbers severity downwards, from 1 for fatal over 4 for warning to 6 for information, so
// worse means smaller.
bool isWarningOrWorse(Poco::Message::Priority priority) { return priority <= Poco::Message::PRIO_WARNING; }

// Members in the order browsers have always got them: ascending names.
void writeEntry(JsonTextWriter& out, const LogFeed::Entry& e) {
    out.startObject();
    if (e.kind == LogSubject::Kind::Rule) {
        out.key("failed");
        out.boolean(e.failed);
    }
    out.key("level");
    out.text(levelName(e.priority));
    if (e.kind == LogSubject::Kind::Node) {
        out.key("node");
        out.text(e.subject);
    }
    if (e.kind == LogSubject::Kind::Rule) {
        out.key("rule");
        out.text(e.subject);
    }
    out.key("text");
    out.text(e.text);
    out.key("time");
    out.integer(e.timeMs);
    out.endObject();
}

std::string entryText(const LogFeed::Entry& e) {
    JsonTextWriter out;
    writeEntry(out, e);
    return out.take();
}

// {"payload":{"entries":[...]},"type":type}
std::string message(const char* type, const std::function<void(JsonTextWriter&)>& writeEntries) {
    return WsSnapshots::envelope(type, [&writeEntries](JsonTextWriter& out) {
        out.startObject();
        out.key("entries");
        out.startArray();
        writeEntries(out);
        out.endArray();
        out.endObject();
    });
}

// What the message around the entries takes, with room to spare.
constexpr std::size_t kEnvelopeBytes = 64;

} // namespace

LogFeed::LogFeed() : LogFeed(Limits{}) {}

LogFeed::LogFeed(Limits limits) : limits_(limits) {}

LogFeed::~LogFeed() { stop(); }

LogFeed& LogFeed::process() {
    static LogFeed* feed = new LogFeed; // outlives every thread that may still log at exit
    return *feed;
}

void LogFeed::record(Poco::Message::Priority priority, const std::string& text) {
    const auto kind = LogSubject::currentKind();
    const bool serious = isWarningOrWorse(priority);
    bool failed = serious;
    if (kind == LogSubject::Kind::Rule && !serious) {
        // failedRules_ is read without the lock, as a shortcut only: while some rule is failed,
        // good firings of other rules also go on to keepSubject(), which drops those that have
        // nothing to clear.
        failed = text.find(" (FAIL: ") != std::string::npos;
        // A good firing matters only when it ends a kept failure.
        if (!failed && failedRules_.load(std::memory_order_relaxed) == 0) return;
    } else if (!serious) {
        return;
    }
    Entry entry;
    entry.timeMs = Poco::Timestamp().epochMicroseconds() / 1000;
    entry.priority = priority;
    entry.kind = kind;
    entry.failed = failed;
    entry.text.assign(text, 0, tvq::utf8CutLength(text, limits_.textBytes));
    if (kind == LogSubject::Kind::None) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++version_;
        // Both queues hold at most recentLines, so nothing piles up when no publisher runs: after
        // 250 lines with no batch between and the default of 200, the oldest 50 are gone from
        // both.
        recent_.push_back(entry);
        if (recent_.size() > limits_.recentLines) recent_.pop_front();
        pendingLines_.push_back(std::move(entry));
        if (pendingLines_.size() > limits_.recentLines) pendingLines_.pop_front();
        wake_.notify_one();
        return;
    }
    entry.subject = LogSubject::currentId();
    // The letter keeps a rule and a node with the same id apart: id 12 gives "r12" or "n12".
    Key key = (kind == LogSubject::Kind::Rule ? "r" : "n") + entry.subject;
    keepSubject(std::move(key), std::move(entry));
}

void LogFeed::keepSubject(Key key, Entry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = subjects_.find(key);
    const bool isRule = entry.kind == LogSubject::Kind::Rule;
    if (it == subjects_.end()) {
        if (!entry.failed) return; // nothing to clear
        ++version_;
        // Makes room by dropping the subject changed longest ago. A failed rule leaves the
        // failedRules_ count with it, and the pending mark goes before the map entry because
        // oldest->first lives in that entry.
        if (subjects_.size() >= limits_.subjects && !order_.empty()) {
            auto oldest = subjects_.find(order_.front());
            if (oldest != subjects_.end()) {
                if (oldest->second.entry.kind == LogSubject::Kind::Rule && oldest->second.entry.failed) --failedRules_;
                pendingSubjects_.erase(oldest->first);
                subjects_.erase(oldest);
            }
            order_.pop_front();
        }
        order_.push_back(key);
        if (isRule) ++failedRules_;
        pendingSubjects_.insert(key);
        subjects_.emplace(std::move(key), Slot{std::move(entry), std::prev(order_.end())});
    } else {
        Slot& slot = it->second;
        if (!entry.failed && !slot.entry.failed) return; // already cleared: nothing new to tell
        ++version_;
        // The counter moves only when the state flips: failed, failed, good on one rule adds 1, 0
        // and -1. If it reached zero too early, record() would skip the firing that clears a
        // failure.
        if (isRule && slot.entry.failed != entry.failed) {
            if (entry.failed) ++failedRules_;
            else --failedRules_;
        }
        slot.entry = std::move(entry);
        // splice moves the list node itself, so slot.position stays valid.
        order_.splice(order_.end(), order_, slot.position);
        pendingSubjects_.insert(it->first);
    }
    wake_.notify_one();
}

std::vector<LogFeed::Entry> LogFeed::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Entry> out;
    out.reserve(order_.size() + recent_.size());
    for (const auto& key : order_) out.push_back(subjects_.at(key).entry);
    out.insert(out.end(), recent_.begin(), recent_.end());
    return out;
}

// Merges the two lists from their newest ends and stops at the first entry that does not fit, so
// no older entry is kept past a gap. With 1000 bytes and entries of 400, used goes 64, 465, 866,
// 1267, and two are returned.
std::vector<std::string> LogFeed::newestWithin(std::size_t bytes) const {
    std::vector<std::string> newestFirst;
    std::size_t used = kEnvelopeBytes;
    auto subject = order_.rbegin();
    auto line = recent_.rbegin();
    while (subject != order_.rend() || line != recent_.rend()) {
        const Entry* next = nullptr;
        if (line == recent_.rend() ||
            (subject != order_.rend() && subjects_.at(*subject).entry.timeMs > line->timeMs))
            next = &subjects_.at(*subject++).entry;
        else
            next = &*line++;
        std::string text = entryText(*next);
        used += text.size() + 1; // and its comma
        if (used > bytes) break;
        newestFirst.push_back(std::move(text));
    }
    return newestFirst;
}

WsText LogFeed::snapshotMessage() const {
    std::vector<std::string> newestFirst;
    uint64_t version = 0;
    uint64_t batches = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // While publishing, an outdated text still serves as long as no batch was taken since it
        // was built: the changes wait in the pending queues for a batch still to come.
        if (snapshot_ && (snapshotVersion_ == version_ || (publishing_ && snapshotBatches_ == batchesTaken_)))
            return snapshot_;
        version = version_;
        batches = batchesTaken_;
        newestFirst = newestWithin(limits_.snapshotBytes);
    }
    auto snapshot = makeWsText(message("tolvareen.log.snapshot", [&](JsonTextWriter& out) {
        for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) out.rawObject(*it);
    }));
    std::lock_guard<std::mutex> lock(mutex_);
    // A text is cached only if no batch was taken while it was built, and it does not replace one
    // of a higher version that another caller stored meanwhile. This caller gets its own text
    // either way.
    if (batches == batchesTaken_ && (!snapshot_ || version >= snapshotVersion_)) {
        snapshot_ = snapshot;
        snapshotVersion_ = version;
        snapshotBatches_ = batches;
    }
    return snapshot;
}

std::string LogFeed::takeBatchMessage() {
    std::vector<Entry> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Lines go first and subjects fill the room that is left: with the defaults, 200 waiting
        // lines leave 800 places. A subject that changed several times is sent once, as it stands
        // now; marks beyond the limit stay for the next batch.
        while (!pendingLines_.empty() && batch.size() < limits_.batchEntries) {
            batch.push_back(std::move(pendingLines_.front()));
            pendingLines_.pop_front();
        }
        for (auto it = pendingSubjects_.begin(); it != pendingSubjects_.end() && batch.size() < limits_.batchEntries;) {
            auto slot = subjects_.find(*it);
            if (slot != subjects_.end()) batch.push_back(slot->second.entry);
            it = pendingSubjects_.erase(it);
        }
        if (!batch.empty()) ++batchesTaken_;
    }
    if (batch.empty()) return {};
    return message("tolvareen.log.entries", [&batch](JsonTextWriter& out) {
        for (const auto& e : batch) writeEntry(out, e);
    });
}

void LogFeed::startPublishing(std::function<void(std::string)> publish) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable()) return;
    publish_ = std::move(publish);
    stopping_ = false;
    publishing_ = true;
    thread_ = std::thread([this] { run(); });
}

void LogFeed::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        publishing_ = false;
    }
    wake_.notify_all();
    // Joined without the lock, because run() needs it to wake up and see stopping_. The id check
    // covers a publish callback that calls stop(), since a thread cannot join itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void LogFeed::run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pendingSubjects_.empty() || !pendingLines_.empty(); });
            if (stopping_) return;
        }
        try {
            std::string text = takeBatchMessage();
            if (!text.empty() && publish_) publish_(std::move(text));
        } catch (...) {
            // A batch that cannot be built or sent is dropped; the next one carries newer lines.
        }
        // Collects the lines of the next interval into one batch.
        std::unique_lock<std::mutex> lock(mutex_);
        // Only stopping_ ends this pause early; new entries merely gather. With 250 ms that gives
        // about four batches a second at most.
        if (wake_.wait_for(lock, limits_.interval, [this] { return stopping_; })) return;
    }
}

} // namespace tvq
