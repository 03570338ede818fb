#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace tvq {

// Whether a device call missed a deadline, told by the plumbing its exchanges run on (the
// exchange deadline, the deadline socket, the deadline watch), so that no node kind checks it on
// its own. The device call gate puts a record on its caller's thread for the call's span; an
// exchange that belongs to no gated call (a node's own thread) finds none and marks nothing.
class DeadlineRecord {
public:
    // Thread-safe: the deadline watch marks from its own thread.
    void markMissed(const std::string& reason);
    // The watch's mark: it gives way to the exchange's own text, which says more.
    void markMissedUnlessTold(const std::string& reason);
    // One atomic load: read after every gated call.
    bool missed() const { return missed_.load(std::memory_order_acquire); }
    std::string reason() const;

private:
    friend class DeadlineRecordScope;
    // Only while no one else holds the record.
    void clear();

    mutable std::mutex mutex_; // the reason; taken only to mark and to read a miss
    std::atomic<bool> missed_{false};
    std::string reason_;
};

// The record of the gated call running on this thread; null outside one. An exchange that ends
// later than the call keeps it alive and marks it harmlessly.
std::shared_ptr<DeadlineRecord> currentDeadlineRecord();

// Marks this thread's record, when there is one. Never throws.
void noteMissedDeadline(const std::string& reason) noexcept;

// A clean record on this thread for the scope's life; the one before comes back after it, so a
// call inside another call reports to its own gate only. A thread keeps its record for the next
// call unless an exchange that outlived the call still holds it: a healthy call allocates nothing.
class DeadlineRecordScope {
public:
    DeadlineRecordScope();
    ~DeadlineRecordScope();
    DeadlineRecordScope(const DeadlineRecordScope&) = delete;
    DeadlineRecordScope& operator=(const DeadlineRecordScope&) = delete;

    const DeadlineRecord& record() const { return *record_; }

private:
    std::shared_ptr<DeadlineRecord> record_;
    const std::shared_ptr<DeadlineRecord>* previous_;
};

} // namespace tvq
