/*
 * Keeps recent warnings and failures in memory and publishes them as JSON messages. Logging
 * threads enter through record(), which files a line under the rule or node it concerns, where a
 * newer one replaces it, or among the plain recent lines. A background thread takes what changed
 * since its last batch and hands it to the publish function, while snapshotMessage() renders
 * everything kept. One mutex guards the lists and pending sets; failedRules_ is also read without
 * it, as a cheap early test.
 */
#include "service/LogFeed.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/Timestamp.h>

#include <sstream>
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

// Poco numbers priorities from 1 (fatal) upwards, so smaller means worse: error (3) passes, notice
// (5) does not.
bool isWarningOrWorse(Poco::Message::Priority priority) { return priority <= Poco::Message::PRIO_WARNING; }

Poco::JSON::Object::Ptr entryJson(const LogFeed::Entry& e) {
    Poco::JSON::Object::Ptr o = new Poco::JSON::Object;
    o->set("level", std::string(levelName(e.priority)));
    o->set("text", e.text);
    o->set("time", static_cast<Poco::Int64>(e.timeMs));
    // Only a rule carries "failed", since its entry may also report a recovery; a kept node entry
    // is always a failure.
    if (e.kind == LogSubject::Kind::Rule) {
        o->set("rule", e.subject);
        o->set("failed", e.failed);
    } else if (e.kind == LogSubject::Kind::Node) {
        o->set("node", e.subject);
    }
    return o;
}

std::string message(const char* type, const std::vector<const LogFeed::Entry*>& entries) {
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    for (const auto* e : entries) list->add(entryJson(*e));
    Poco::JSON::Object::Ptr payload = new Poco::JSON::Object;
    payload->set("entries", list);
    Poco::JSON::Object envelope;
    envelope.set("payload", payload);
    envelope.set("type", std::string(type));
    std::ostringstream out;
    envelope.stringify(out);
    return out.str();
}

} // namespace

LogFeed::LogFeed() : LogFeed(Limits{}) {}

LogFeed::LogFeed(Limits limits) : limits_(limits) {}

LogFeed::~LogFeed() { stop(); }

LogFeed& LogFeed::process() {
    static LogFeed* feed = new LogFeed; // outlives every thread that may still log at exit
    return *feed;
}

// Decides what is worth keeping before taking the lock. Warnings and worse always are; below that
// only rule lines count, and those are failures when the text contains " (FAIL: ". Node lines and
// plain lines below warning are dropped.
void LogFeed::record(Poco::Message::Priority priority, const std::string& text) {
    const auto kind = LogSubject::currentKind();
    const bool serious = isWarningOrWorse(priority);
    bool failed = serious;
    if (kind == LogSubject::Kind::Rule && !serious) {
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
    entry.text = text.size() > limits_.textBytes ? text.substr(0, limits_.textBytes) : text;
    if (kind == LogSubject::Kind::None) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The line goes into two bounded queues: recent_ serves snapshots, pendingLines_ the next
        // batch. Each drops its oldest line when full, so memory stays bounded even when nothing
        // drains the batches.
        recent_.push_back(entry);
        if (recent_.size() > limits_.recentLines) recent_.pop_front();
        pendingLines_.push_back(std::move(entry));
        if (pendingLines_.size() > limits_.recentLines) pendingLines_.pop_front();
        wake_.notify_one();
        return;
    }
    entry.subject = LogSubject::currentId();
    // The prefix keeps a rule and a node with the same id apart: id 7 gives "r7" and "n7".
    Key key = (kind == LogSubject::Kind::Rule ? "r" : "n") + entry.subject;
    keepSubject(std::move(key), std::move(entry));
}

// Holds one entry per subject. order_ lists the same keys as subjects_, least recently changed
// first, and failedRules_ equals the number of kept rule entries marked failed; each branch must
// keep all three in step.
void LogFeed::keepSubject(Key key, Entry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = subjects_.find(key);
    const bool isRule = entry.kind == LogSubject::Kind::Rule;
    if (it == subjects_.end()) {
        if (!entry.failed) return; // nothing to clear
        // When full, the subject that changed longest ago makes room, and its pending notice goes
        // with it.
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
        if (isRule && slot.entry.failed != entry.failed) {
            if (entry.failed) ++failedRules_;
            else --failedRules_;
        }
        slot.entry = std::move(entry);
        // Moves the key to the newest end. Splicing relinks the list node, so slot.position stays
        // valid.
        order_.splice(order_.end(), order_, slot.position);
        pendingSubjects_.insert(it->first);
    }
    wake_.notify_one();
}

// Returns copies, subjects first by last change, then plain lines, so callers can work on them
// without the lock.
std::vector<LogFeed::Entry> LogFeed::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Entry> out;
    out.reserve(order_.size() + recent_.size());
    for (const auto& key : order_) out.push_back(subjects_.at(key).entry);
    out.insert(out.end(), recent_.begin(), recent_.end());
    return out;
}

std::string LogFeed::snapshotMessage() const {
    const auto all = entries();
    std::vector<const Entry*> refs;
    refs.reserve(all.size());
    for (const auto& e : all) refs.push_back(&e);
    return message("tolvareen.log.snapshot", refs);
}

// Empties the pending sets up to batchEntries, plain lines first; the rest waits for the next
// call. Returns an empty string when nothing is pending.
std::string LogFeed::takeBatchMessage() {
    std::vector<Entry> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (!pendingLines_.empty() && batch.size() < limits_.batchEntries) {
            batch.push_back(std::move(pendingLines_.front()));
            pendingLines_.pop_front();
        }
        // Only keys are pending, so a rule that fails fifty times between two batches is sent
        // once, in its latest state. The entry is copied because snapshots still need it.
        for (auto it = pendingSubjects_.begin(); it != pendingSubjects_.end() && batch.size() < limits_.batchEntries;) {
            auto slot = subjects_.find(*it);
            if (slot != subjects_.end()) batch.push_back(slot->second.entry);
            it = pendingSubjects_.erase(it);
        }
    }
    if (batch.empty()) return {};
    std::vector<const Entry*> refs;
    refs.reserve(batch.size());
    for (const auto& e : batch) refs.push_back(&e);
    return message("tolvareen.log.entries", refs);
}

// Does nothing while a thread is already attached, and then the new publish function is ignored.
// After stop() has joined, publishing can be started again.
void LogFeed::startPublishing(std::function<void(std::string)> publish) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable()) return;
    publish_ = std::move(publish);
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void LogFeed::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that run() cannot miss it between testing its condition and
        // falling asleep.
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined without the lock, which run() needs in order to wake and leave. A thread cannot join
    // itself, hence the id test for a stop() called from the publish function.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void LogFeed::run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pendingSubjects_.empty() || !pendingLines_.empty(); });
            if (stopping_) return;
        }
        // Runs without the lock, so a line logged while publishing can be recorded without a
        // deadlock.
        try {
            std::string text = takeBatchMessage();
            if (!text.empty() && publish_) publish_(std::move(text));
        } catch (...) {
            // A batch that cannot be built or sent is dropped; the next one carries newer lines.
        }
        // Collects the lines of the next interval into one batch.
        std::unique_lock<std::mutex> lock(mutex_);
        // Only stopping ends this wait early; new entries wake it but fail the condition, so they
        // gather until the interval is over.
        if (wake_.wait_for(lock, limits_.interval, [this] { return stopping_; })) return;
    }
}

} // namespace tvq
