#include "core/DeadlineRecord.h"

#include <atomic>

namespace tvq {

namespace {
// The record of the innermost scope on this thread (owned by the scope), and the one kept for
// the next scope.
thread_local const std::shared_ptr<DeadlineRecord>* threadRecord = nullptr;
thread_local std::shared_ptr<DeadlineRecord> spareRecord;
} // namespace

void DeadlineRecord::markMissed(const std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    reason_ = reason;
    missed_.store(true, std::memory_order_release);
}

void DeadlineRecord::markMissedUnlessTold(const std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (missed_.load(std::memory_order_relaxed)) return;
    reason_ = reason;
    missed_.store(true, std::memory_order_release);
}

std::string DeadlineRecord::reason() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reason_;
}

void DeadlineRecord::clear() {
    if (!missed_.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    missed_.store(false, std::memory_order_relaxed);
    reason_.clear();
}

std::shared_ptr<DeadlineRecord> currentDeadlineRecord() { return threadRecord ? *threadRecord : nullptr; }

void noteMissedDeadline(const std::string& reason) noexcept {
    try {
        if (threadRecord) (*threadRecord)->markMissed(reason);
    } catch (...) {
        // Out of memory for the text: the call still fails on its own; only the reason is lost.
    }
}

DeadlineRecordScope::DeadlineRecordScope() : previous_(threadRecord) {
    if (spareRecord) {
        record_ = std::move(spareRecord);
        record_->clear();
    } else {
        record_ = std::make_shared<DeadlineRecord>();
    }
    threadRecord = &record_;
}

DeadlineRecordScope::~DeadlineRecordScope() {
    threadRecord = previous_;
    // Held elsewhere only by an exchange that outlived the call: that one may still mark it.
    if (!spareRecord && record_.use_count() == 1) {
        // use_count reads relaxed: see every mark an exchange made before it let go.
#if defined(__SANITIZE_THREAD__)
        // The race checker does not see fences (nor builds with them): every mark took the
        // record's lock, which shows it the same order.
        { const std::lock_guard<std::mutex> seen(record_->mutex_); }
#else
        std::atomic_thread_fence(std::memory_order_acquire);
#endif
        spareRecord = std::move(record_);
    }
}

} // namespace tvq
