#pragma once
#include <string>
#include <utility>

namespace tvq {

// What a write to the service's own database did. A failed write carries its reason, and a
// full disk is told apart from any other failure: the caller answers it as such (507), and
// freeing room mends it.
struct StoreResult {
    enum class Outcome { Stored, DiskFull, Failed };

    Outcome outcome = Outcome::Stored;
    std::string reason; // empty when stored

    static StoreResult stored() { return {}; }
    static StoreResult diskFull() { return {Outcome::DiskFull, "the disk is full"}; }
    static StoreResult failed(std::string reason) { return {Outcome::Failed, std::move(reason)}; }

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
