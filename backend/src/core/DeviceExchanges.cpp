/*
 * Keeps a table of running device exchanges, so that a stop, a group's stop or a passed deadline
 * can end their waits from another thread. A Registration puts its abort callback in the table
 * under a token and takes it out when destroyed. One watch thread, started by the first
 * registration with a deadline, sleeps until the earliest deadline and ends what is due. The
 * table, the tokens and each group's epoch change only under the registry's mutex, which also
 * orders a stop against a registration made at the same moment.
 */
#include "core/DeviceExchanges.h"

#include "core/DeadlineRecord.h"

#include <system_error>

namespace tvq {

POCO_IMPLEMENT_EXCEPTION(ExchangeStoppedException, Poco::IOException, "Exchange stopped")

namespace {

// Callers hold the registry's mutex, which is not recursive, so an abort that registers or ends a
// Registration here would deadlock. Exceptions are swallowed because one would cut a stop short
// halfway through the table, or end the process from the watch thread.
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
    // Joined without the lock, since the watch has to take the mutex again to leave its wait.
    if (watch_.joinable()) watch_.join();
}

DeviceExchanges::Group::Group(DeviceExchanges& registry) : registry_(registry) {}

DeviceExchanges::Group::~Group() { registry_.forgetGroup(*this); }

void DeviceExchanges::Group::stopAll() { registry_.stopGroup(*this); }

DeviceExchanges::Registration::Registration(DeviceExchanges& registry, std::function<void()> abort,
                                            std::optional<Clock::time_point> deadline)
    : registry_(registry) {
    enter(std::move(abort), deadline, nullptr, 0);
}

DeviceExchanges::Registration::Registration(Group& group, uint64_t epoch, std::function<void()> abort,
                                            std::optional<Clock::time_point> deadline)
    : registry_(group.registry_) {
    enter(std::move(abort), deadline, &group, epoch);
}

void DeviceExchanges::Registration::enter(std::function<void()> abort, std::optional<Clock::time_point> deadline,
                                          Group* group, uint64_t epoch) {
    std::lock_guard<std::mutex> lock(registry_.mutex_);
    // A stop that came while the exchange was connecting counts for it as well.
    if (registry_.stopping_ || (group && group->epoch_.load() != epoch)) {
        stopped_ = true;
        runQuietly(abort);
        return;
    }
    token_ = registry_.nextToken_++;
    // The call's record is fetched here, on the registering thread, because the watch that marks
    // it runs on another.
    registry_.entries_.emplace(token_, Entry{std::move(abort), deadline, group, this, currentDeadlineRecord()});
    if (deadline) {
        registry_.startWatchLocked();
        // The new deadline may come before the one the watch sleeps towards, so it must work out
        // its wait again.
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
    // The entry may be gone already, taken by a stop or by the watch. The watch needs no wake-up:
    // at the old time it finds nothing due and sleeps on.
    const auto found = registry_.entries_.find(token_);
    if (found != registry_.entries_.end()) found->second.deadline.reset();
}

bool DeviceExchanges::Registration::stopped() const { return stopped_.load(); }

void DeviceExchanges::Registration::throwIfStopped() const {
    if (stopped()) throw ExchangeStoppedException(registry_.stopping() ? stoppingText() : "the node was stopped");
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
                // The owner's stopped_ stays false, so throwIfStopped() does not report a passed
                // deadline as a stop.
                if (entry.call) entry.call->markMissedUnlessTold("the exchange passed its deadline");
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
    // Set under the lock, so a concurrent enter() either sees it or already has its entry in the
    // loop below.
    stopping_ = true;
    for (auto& [token, entry] : entries_) {
        entry.owner->stopped_ = true;
        runQuietly(entry.abort);
    }
    entries_.clear();
}

void DeviceExchanges::stopGroup(Group& group) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++group.epoch_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.group != &group) {
            ++it;
            continue;
        }
        it->second.owner->stopped_ = true;
        runQuietly(it->second.abort);
        it = entries_.erase(it);
    }
}

void DeviceExchanges::forgetGroup(Group& group) {
    // Entries that outlive the group stay subject to deadlines and the registry's stop, but no
    // longer point at it.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [token, entry] : entries_)
        if (entry.group == &group) entry.group = nullptr;
}

bool DeviceExchanges::stopping() const { return stopping_.load(); }

void DeviceExchanges::resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
}

} // namespace tvq
