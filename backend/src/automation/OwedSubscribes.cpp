/*
 * Retries subscribes that were not made, on one thread per device that owes something. owe()
 * records the source in owed_ and queues its key on the device, starting the thread if there is
 * none; run() takes keys from the front and calls the attempt with the mutex released. An attempt
 * left unanswered calls owe() again from inside, which run() reads afterwards as the reowed flag
 * and meets with a growing pause. One mutex guards the maps, the queues and finished_.
 */
#include "automation/OwedSubscribes.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace tvq {

OwedSubscribes::OwedSubscribes(Attempt attempt, Pace pace) : attempt_(std::move(attempt)), pace_(pace) {}

OwedSubscribes::~OwedSubscribes() { stop(); }

void OwedSubscribes::stop() {
    // Handles are moved out under the lock and joined after its release: a thread needs the mutex
    // to see stop_ and leave, so joining while holding it would deadlock.
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        owed_.clear();
        for (auto& [device, d] : devices_)
            if (d.thread.joinable()) threads.push_back(std::move(d.thread));
        for (std::thread& t : finished_) threads.push_back(std::move(t));
        finished_.clear();
    }
    changed_.notify_all();
    for (std::thread& t : threads)
        if (t.joinable()) t.join();
}

bool OwedSubscribes::owe(const std::string& device, const std::string& key, const std::string& entryId,
                         bool unanswered) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return false;
        // During an attempt the key is out of the queue, so only the flag is set and run() queues
        // it again; the entryId given first is kept.
        if (auto it = owed_.find(key); it != owed_.end()) {
            // One owed subscribe per source: asked again while owed, it stays one.
            if (it->second.underway) it->second.reowed = true;
            return true;
        }
        // Threads of devices that owe nothing any more have left their loop: nothing of theirs
        // holds the lock now.
        for (std::thread& t : finished_)
            if (t.joinable()) t.join();
        finished_.clear();
        auto [at, added] = devices_.try_emplace(device);
        Device& d = at->second;
        if (added) {
            try {
                // The new thread blocks on the mutex held here, so it first looks at the queue
                // when the key is already in it.
                d.thread = std::thread([this, device] { run(device); });
            } catch (const std::system_error&) {
                devices_.erase(at);
                return false;
            }
        }
        d.keys.push_back(key);
        owed_[key] = Owed{device, entryId};
        // The device did not answer just now: it is given its pause before it is asked again.
        if (unanswered)
            d.due = std::max(d.due, Clock::now() + std::max(d.pause, pace_.firstPause));
    }
    changed_.notify_all();
    return true;
}

void OwedSubscribes::drop(const std::string& key) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = owed_.find(key);
        if (it == owed_.end()) return;
        // During an attempt this finds no key to remove; erasing the owed_ entry is then what
        // makes run() discard the outcome.
        if (auto d = devices_.find(it->second.device); d != devices_.end()) d->second.keys.remove(key);
        owed_.erase(it);
    }
    changed_.notify_all();
}

void OwedSubscribes::dropDevice(const std::string& device) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = owed_.begin(); it != owed_.end();) {
            if (it->second.device == device) it = owed_.erase(it);
            else ++it;
        }
        if (auto d = devices_.find(device); d != devices_.end()) d->second.keys.clear();
    }
    changed_.notify_all();
}

void OwedSubscribes::deviceAnswers(const std::string& device) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto d = devices_.find(device);
        if (d == devices_.end()) return;
        d->second.due = Clock::now();
        d->second.pause = std::chrono::milliseconds(0);
    }
    changed_.notify_all();
}

std::size_t OwedSubscribes::owed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return owed_.size();
}

bool OwedSubscribes::isOwed(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return owed_.count(key) > 0;
}

void OwedSubscribes::run(const std::string& device) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (stop_) return;
        auto at = devices_.find(device);
        if (at == devices_.end()) return;
        Device& d = at->second; // only this thread erases it
        if (d.keys.empty()) {
            // A thread cannot join itself, so it leaves its handle to the next owe() or stop().
            // With the entry erased, a later owe() starts a new thread.
            finished_.push_back(std::move(d.thread));
            devices_.erase(at);
            return;
        }
        if (Clock::now() < d.due) {
            changed_.wait_until(lock, d.due);
            continue;
        }
        const std::string key = d.keys.front();
        d.keys.pop_front();
        auto owed = owed_.find(key);
        if (owed == owed_.end()) continue;
        owed->second.underway = true;
        owed->second.reowed = false;
        const std::string entryId = owed->second.entryId;
        lock.unlock();
        try {
            // An exception leaving the thread function would end the process. One thrown without a
            // call to owe() counts as done, since reowed stays false.
            attempt_(key, entryId);
        } catch (...) {
        }
        lock.lock();
        if (stop_) return;
        owed = owed_.find(key);
        if (owed == owed_.end()) continue; // dropped meanwhile
        if (!owed->second.reowed) {
            // Made, or refused for good: the device answered, the next one follows at once.
            owed_.erase(owed);
            d.pause = std::chrono::milliseconds(0);
            continue;
        }
        // Still not answered: back in line, after the device's (longer) pause.
        owed->second.underway = false;
        owed->second.reowed = false;
        d.keys.push_back(key);
        // With kPace the pauses run 1000, 2000, 4000, 8000 ms and then stay at 8000.
        d.pause = d.pause.count() == 0 ? pace_.firstPause : std::min(d.pause * 2, pace_.longestPause);
        d.due = Clock::now() + d.pause;
    }
}

} // namespace tvq
