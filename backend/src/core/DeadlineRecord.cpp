#include "core/DeadlineRecord.h"

namespace tvq {

namespace {
thread_local std::shared_ptr<DeadlineRecord> threadRecord;
} // namespace

void DeadlineRecord::markMissed(const std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    missed_ = true;
    reason_ = reason;
}

void DeadlineRecord::markMissedUnlessTold(const std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (missed_) return;
    missed_ = true;
    reason_ = reason;
}

bool DeadlineRecord::missed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return missed_;
}

std::string DeadlineRecord::reason() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reason_;
}

std::shared_ptr<DeadlineRecord> currentDeadlineRecord() { return threadRecord; }

void noteMissedDeadline(const std::string& reason) noexcept {
    try {
        if (threadRecord) threadRecord->markMissed(reason);
    } catch (...) {
        // Out of memory for the text: the call still fails on its own; only the reason is lost.
    }
}

DeadlineRecordScope::DeadlineRecordScope()
    : record_(std::make_shared<DeadlineRecord>()), previous_(std::move(threadRecord)) {
    threadRecord = record_;
}

DeadlineRecordScope::~DeadlineRecordScope() { threadRecord = std::move(previous_); }

} // namespace tvq
