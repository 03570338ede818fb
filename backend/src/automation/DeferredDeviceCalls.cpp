/*
 * A single worker thread, started by the first add, takes calls from a FIFO queue and makes them
 * one by one. The mutex guards the queue, its key set and both flags, and is released while a call
 * runs, so add and pending need not wait for a slow device.
 */
#include "automation/DeferredDeviceCalls.h"

#include <system_error>

namespace tvq {

DeferredDeviceCalls::~DeferredDeviceCalls() { stop(); }

void DeferredDeviceCalls::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        queue_.clear();
        queued_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool DeferredDeviceCalls::add(const std::string& key, std::function<void()> call) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked before joinable, which is false again after stop has joined: otherwise a late
        // add would start a second thread.
        if (stop_) return false;
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                return false;
            }
        }
        if (queued_.insert(key).second) queue_.emplace_back(key, std::move(call));
    }
    changed_.notify_all();
    return true;
}

std::size_t DeferredDeviceCalls::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size() + (running_ ? 1 : 0);
}

void DeferredDeviceCalls::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        auto [key, call] = std::move(queue_.front());
        queue_.pop_front();
        // The key is freed before the call starts, so the same key added during the call is queued
        // again.
        queued_.erase(key);
        running_ = true;
        lock.unlock();
        try {
            call();
        } catch (...) {
        }
        lock.lock();
        running_ = false;
    }
}

} // namespace tvq
