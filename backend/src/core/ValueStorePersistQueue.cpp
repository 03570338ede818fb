// Changes on their way to the persist callback, in the order memory made them.
#include "core/ValueStore.h"

#include "core/ValueStoreImpl.h"

#include <algorithm>

namespace tvq {

namespace {

// The queue whose delivery runs on this thread, if any, and the last change that a persist
// callback queued from inside that delivery.
thread_local const void* deliveringQueue = nullptr;
thread_local uint64_t nestedThrough = 0;

} // namespace

uint64_t ValueStore::PersistQueue::push(Event event, Kind kind, const DataPoint& dp) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    changes_.push_back(Change{event, kind, dp});
    return ++queued_;
}

void ValueStore::PersistQueue::deliverThrough(uint64_t ticket, const PersistCallback& persist) {
    // Called again from inside a persist callback: the delivery under way takes the new
    // change once the current call returns.
    if (deliveringQueue == this) {
        nestedThrough = std::max(nestedThrough, ticket);
        return;
    }
    std::lock_guard<std::mutex> deliver(deliverMutex_);
    if (delivered_ >= ticket) return;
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
        Change change;
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            change = std::move(changes_.front());
            changes_.pop_front();
        }
        ++delivered_;
        callSafely(persist, change.event, change.kind, change.dp);
    }
}

uint64_t ValueStore::queuePersist(Event event, Kind kind, const DataPoint& dp) {
    return persistQueue_->push(event, kind, dp);
}

void ValueStore::persistThrough(uint64_t ticket, const Hooks& hooks) {
    if (ticket) persistQueue_->deliverThrough(ticket, hooks.persist);
}

} // namespace tvq
