#pragma once
#include <string>
#include <utility>

namespace tvq {

// What a write to the service's own database did. A failed write carries its reason, and a
// full disk is told apart from any other failure: the caller answers it as such (507), and
// freeing room mends it. A write that waited its full time for another writer (an import
// under way, another process holding the file) is busy: asking again later mends it (503).
struct StoreResult {
    enum class Outcome { Stored, DiskFull, Failed, Busy };

    Outcome outcome = Outcome::Stored;
    std::string reason; // empty when stored

    static StoreResult stored() { return {}; }
    static StoreResult diskFull() { return {Outcome::DiskFull, "the disk is full"}; }
    static StoreResult failed(std::string reason) { return {Outcome::Failed, std::move(reason)}; }
    static StoreResult busy() { return {Outcome::Busy, "the database is busy with another change - try again"}; }
    // Refused since the service stops: asking again once it runs mends it (503).
    static StoreResult stopping() { return {Outcome::Busy, "the service is stopping"}; }

    bool ok() const { return outcome == Outcome::Stored; }
    explicit operator bool() const { return ok(); }
    // The first failure of two writes that belong together.
    StoreResult& operator&=(const StoreResult& next)
    {
        if (ok() && !next.ok())
            *this = next;
        return *this;
    }
};

} // namespace tvq
