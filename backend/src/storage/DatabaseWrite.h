#pragma once
// Internal to the Database implementation files.
#include "storage/Database.h"
#include "storage/DatabaseSupport.h"

#include <exception>

namespace tvq {

template <class Body>
StoreResult Database::write(const std::string& what, Body&& body, bool logged, Carried carried)
{
    // Each write operation takes its share before the mutex (then this one passes at once);
    // one that did not is still kept out of another thread's batch.
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy(what);
    std::atomic<std::uint64_t>& counted = carried == Carried::LiveMember ? liveWrites_ : writes_;
    ++counted;
    struct Ended {
        std::atomic<std::uint64_t>& writes;
        ~Ended() { ++writes; }
    } const ended{counted};
    try {
        body();
        if (carried == Carried::InExport)
            configurationChanges_.fetch_add(1);
        return StoreResult::stored();
    } catch (const std::exception& e) {
        StoreResult failure = failureOf(e);
        if (logged)
            dbsupport::logAt(logger_, 3, what + " failed: " + failure.reason);
        return failure;
    } catch (...) {
        if (logged)
            dbsupport::logAt(logger_, 3, what + " failed");
        return StoreResult::failed("unknown error");
    }
}

} // namespace tvq
