// Changes on their way to the persist writer, in the order memory made them.
#include "core/ValueStore.h"

#include "core/ValueStoreImpl.h"

#include <algorithm>

namespace tvq {

namespace {

// The queue whose delivery runs on this thread, if any, and the last change that a persist
// writer queued from inside that delivery.
thread_local const void* deliveringQueue = nullptr;
thread_local uint64_t nestedThrough = 0;

// A group no edit asks about stays at most this long in the failures (only a writer that
// edits the store again from inside a delivery leaves such groups).
constexpr std::size_t kFailuresKept = 1024;

StoreResult writeSafely(const ValueStore::PersistWriter& write, const std::vector<ValueStore::Change>& changes) {
    if (!write) return StoreResult::stored();
    try {
        return write(changes);
    } catch (const std::exception& e) {
        return StoreResult::failed(e.what());
    } catch (...) {
        return StoreResult::failed("unknown error");
    }
}

} // namespace

uint64_t ValueStore::PersistQueue::push(std::vector<Change> changes) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    groups_.push_back(std::move(changes));
    return ++queued_;
}

StoreResult ValueStore::PersistQueue::takeResult(uint64_t ticket) {
    const auto it = failures_.find(ticket);
    if (it == failures_.end()) return StoreResult::stored();
    StoreResult result = std::move(it->second);
    failures_.erase(it);
    return result;
}

StoreResult ValueStore::PersistQueue::deliverThrough(uint64_t ticket, const PersistWriter& write) {
    // Called again from inside a persist writer: the delivery under way takes the new
    // change once the current call returns.
    if (deliveringQueue == this) {
        nestedThrough = std::max(nestedThrough, ticket);
        return StoreResult::stored();
    }
    std::lock_guard<std::mutex> deliver(deliverMutex_);
    struct Marker {
        const void* queue = deliveringQueue;
        uint64_t through = nestedThrough;
        explicit Marker(const void* self) {
            deliveringQueue = self;
            nestedThrough = 0;
        }
        ~Marker() {
            deliveringQueue = queue;
            nestedThrough = through;
        }
    } marker(this);
    // Changes of other writers queued before this one go out first; those writers wait for
    // this lock and then find their changes delivered. Tickets follow queue order.
    while (delivered_ < std::max(ticket, nestedThrough)) {
        std::vector<Change> group;
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            group = std::move(groups_.front());
            groups_.pop_front();
        }
        const uint64_t at = ++delivered_;
        StoreResult result = writeSafely(write, group);
        if (!result) {
            std::lock_guard<std::mutex> lock(queueMutex_);
            if (failures_.size() >= kFailuresKept) failures_.erase(failures_.begin());
            failures_.emplace(at, std::move(result));
        }
    }
    std::lock_guard<std::mutex> lock(queueMutex_);
    return takeResult(ticket);
}

uint64_t ValueStore::queuePersist(std::vector<Change> changes) {
    if (changes.empty()) return 0;
    return persistQueue_->push(std::move(changes));
}

StoreResult ValueStore::persistThrough(uint64_t ticket, const Hooks& hooks) {
    if (!ticket) return StoreResult::stored();
    return persistQueue_->deliverThrough(ticket, hooks.persist);
}

} // namespace tvq
