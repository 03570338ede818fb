/*
 * Remembers failed lookups with their reason and time, per path and once for the whole device, and
 * answers repeated lookups from that. recall looks at the path's own entry first and then at the
 * device's, dropping expired ones as it meets them. One mutex guards all of it, and order_ decides
 * which path goes when there are too many.
 */
#include "nodes/console/EmberLookupMemory.h"

namespace tvq::nodes {

// A bound of 0 becomes 1; otherwise each new entry would be evicted as soon as it was stored.
EmberLookupMemory::EmberLookupMemory(std::chrono::milliseconds holdFor, std::size_t maxPaths)
    : holdFor_(holdFor), maxPaths_(maxPaths == 0 ? 1 : maxPaths) {}

void EmberLookupMemory::rememberMissing(const std::string& path, const std::string& reason, Clock::time_point now) {
    rememberPath(path, Miss{reason, now, false});
}

void EmberLookupMemory::rememberUnanswered(const std::string& path, const std::string& reason, Clock::time_point now) {
    rememberPath(path, Miss{reason, now, true});
}

void EmberLookupMemory::rememberPath(const std::string& path, Miss miss) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Renewing a path updates its reason and time but not its place in the order. With a bound of
    // 2, remembering A, B, A and then C evicts A.
    const bool fresh = paths_.find(path) == paths_.end();
    paths_[path] = std::move(miss);
    if (fresh) order_.push_back(path);
    // The front name may have expired already; erasing it then changes nothing and the loop takes
    // the next one.
    while (paths_.size() > maxPaths_ && !order_.empty()) {
        paths_.erase(order_.front());
        order_.pop_front();
    }
    // Names of paths renewed or dropped stay in the order list; keep it from growing past the bound.
    if (order_.size() > 2 * maxPaths_) {
        std::deque<std::string> kept;
        for (const std::string& p : order_)
            if (paths_.count(p) != 0) kept.push_back(p);
        order_.swap(kept);
    }
}

void EmberLookupMemory::rememberDeviceFailure(const std::string& reason, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    device_ = Miss{reason, now, true};
}

std::optional<std::string> EmberLookupMemory::recall(const std::string& path, Clock::time_point now) {
    bool unanswered = false;
    return recall(path, unanswered, now);
}

std::optional<std::string> EmberLookupMemory::recall(const std::string& path, bool& unanswered, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = paths_.find(path);
    if (it != paths_.end()) {
        // With the default 60 s, an entry 59 s old still answers and one of exactly 60 s is
        // dropped.
        if (now - it->second.at < holdFor_) {
            unanswered = it->second.unanswered;
            return told(it->second, now);
        }
        paths_.erase(it);
    }
    // Also reached when the path's own entry has just expired, so a device failure can still
    // answer for it.
    if (device_) {
        if (now - device_->at < holdFor_) {
            unanswered = true;
            return told(*device_, now);
        }
        device_.reset();
    }
    // `unanswered` keeps the value the caller gave it when nothing is remembered.
    return std::nullopt;
}

void EmberLookupMemory::forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.clear();
    order_.clear();
    device_.reset();
}

std::size_t EmberLookupMemory::pathsRemembered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return paths_.size();
}

std::string EmberLookupMemory::told(const Miss& miss, Clock::time_point now) const {
    // Whole seconds, cut off: 12.9 s reads as "12 s ago".
    const auto ago = std::chrono::duration_cast<std::chrono::seconds>(now - miss.at).count();
    return miss.reason + " (remembered from a lookup " + std::to_string(ago) + " s ago)";
}

} // namespace tvq::nodes
