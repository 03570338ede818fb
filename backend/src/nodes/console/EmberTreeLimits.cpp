/*
 * Keeps the account of one tree request in entries, received bytes and time; a limit once passed
 * stays marked, and the wording of the cut comes from those marks.
 */
#include "nodes/console/EmberTreeLimits.h"

namespace tvq::nodes {

TreeFetchBudget::TreeFetchBudget(const EmberTreeLimits& limits)
    : limits_(limits), deadline_(Clock::now() + limits.deadline) {
    entries.left = limits.maxEntries;
}

bool TreeFetchBudget::addBytes(std::size_t n) {
    bytes_ += n;
    // A total of exactly maxBytes still passes, and the mark is not taken back, so later calls
    // return false too.
    if (bytes_ > limits_.maxBytes) bytesSpent_ = true;
    return !bytesSpent_;
}

std::size_t TreeFetchBudget::bytesLeft() const { return bytes_ >= limits_.maxBytes ? 0 : limits_.maxBytes - bytes_; }

bool TreeFetchBudget::expired() {
    if (!timeSpent_ && Clock::now() >= deadline_) timeSpent_ = true;
    return timeSpent_;
}

std::string TreeFetchBudget::cutReason() const {
    // When several limits were passed, entries are named before bytes and bytes before time.
    if (entries.spent) return "more than " + std::to_string(limits_.maxEntries) + " entries";
    if (bytesSpent_) return "more than " + std::to_string(limits_.maxBytes) + " bytes";
    if (timeSpent_) {
        const auto ms = limits_.deadline.count();
        return "more than " + (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
    }
    return {};
}

} // namespace tvq::nodes
