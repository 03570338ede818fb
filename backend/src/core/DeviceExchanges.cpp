#include "core/DeviceExchanges.h"

#include <system_error>

namespace tvq {

namespace {

void runQuietly(const std::function<void()>& abort) {
    try {
        if (abort) abort();
    } catch (...) {
    }
}

} // namespace

DeviceExchanges& DeviceExchanges::process() {
    static DeviceExchanges registry;
    return registry;
}

const char* DeviceExchanges::stoppingText() { return "the service is stopping"; }

DeviceExchanges::~DeviceExchanges() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    deadlinesChanged_.notify_all();
    if (watch_.joinable()) watch_.join();
}

DeviceExchanges::Registration::Registration(DeviceExchanges& registry, std::function<void()> abort,
                                            std::optional<Clock::time_point> deadline)
    : registry_(registry) {
    std::lock_guard<std::mutex> lock(registry_.mutex_);
    if (registry_.stopping_) {
        runQuietly(abort);
        return;
    }
    token_ = registry_.nextToken_++;
    registry_.entries_.emplace(token_, Entry{std::move(abort), deadline});
    if (deadline) {
        registry_.startWatchLocked();
        registry_.deadlinesChanged_.notify_all();
    }
}

DeviceExchanges::Registration::~Registration() {
    if (token_ == 0) return;
    // Under the lock: an abort that runs now ends before the exchange goes away.
    std::lock_guard<std::mutex> lock(registry_.mutex_);
    registry_.entries_.erase(token_);
}

void DeviceExchanges::Registration::dropDeadline() {
    if (token_ == 0) return;
    std::lock_guard<std::mutex> lock(registry_.mutex_);
    const auto found = registry_.entries_.find(token_);
    if (found != registry_.entries_.end()) found->second.deadline.reset();
}

void DeviceExchanges::startWatchLocked() {
    if (watch_.joinable() || closing_) return;
    try {
        watch_ = std::thread([this] { watchDeadlines(); });
    } catch (const std::system_error&) {
        // No thread now: the exchange still has its own time-outs; the next one tries again.
    }
}

void DeviceExchanges::watchDeadlines() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!closing_) {
        std::optional<Clock::time_point> earliest;
        const Clock::time_point now = Clock::now();
        for (auto it = entries_.begin(); it != entries_.end();) {
            Entry& entry = it->second;
            if (entry.deadline && *entry.deadline <= now) {
                // The aborts only shut sockets down, so they run under the lock: none outlives
                // its exchange. Each runs once: the entry leaves the watch.
                runQuietly(entry.abort);
                it = entries_.erase(it);
                continue;
            }
            if (entry.deadline && (!earliest || *entry.deadline < *earliest)) earliest = entry.deadline;
            ++it;
        }
        if (earliest)
            deadlinesChanged_.wait_until(lock, *earliest);
        else
            deadlinesChanged_.wait(lock);
    }
}

void DeviceExchanges::stopAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (auto& [token, entry] : entries_) runQuietly(entry.abort);
    entries_.clear();
}

bool DeviceExchanges::stopping() const { return stopping_.load(); }

void DeviceExchanges::resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
}

} // namespace tvq
