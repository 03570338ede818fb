#pragma once
#include "core/NodeManager.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tvq {

// A retry thread that has finished its connect attempt.
struct NodeManager::Completion {
    std::string id;
    NodePtr node;
};

// State shared by the registry, its supervisor thread, the nodes' state callbacks and the
// retry threads. The callbacks and retry threads hold it weakly, so a late call after the
// registry is gone does nothing.
struct NodeManager::Hub {
    struct RetryEntry {
        int64_t deadline = 0; // monotonic clock, nanoseconds
        bool inFlight = false;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle; // signalled whenever inFlight drops
    bool stop = false;
    int32_t retryPeriod = 30; // seconds; 0 = retries off
    std::set<std::string> dirty;
    std::vector<Completion> completed;
    std::map<std::string, RetryEntry> retries;
    uint64_t inFlight = 0;
    StateListener stateListener;

    // Called from the nodes' own threads: note the id and wake the supervisor.
    void markDirty(const std::string& id);
    // Lowers the in-flight count (not below 0); the caller holds the mutex and then
    // signals the idle condition.
    void lowerInFlight() {
        if (inFlight > 0) --inFlight;
    }
};

// Nanoseconds of the monotonic clock.
int64_t monotonicNanos();

} // namespace tvq
