#include "core/DeviceCallProbes.h"

#include "core/DeviceCallGate.h"
#include "core/DeviceExchanges.h"

#include <algorithm>
#include <system_error>

namespace tvq {

DeviceCallProbes& DeviceCallProbes::process() {
    static DeviceCallProbes probes(DeviceExchanges::process());
    return probes;
}

Poco::Logger& DeviceCallProbes::quietLogger() {
    static Poco::Logger& logger = [] () -> Poco::Logger& {
        Poco::Logger& quiet = Poco::Logger::get("DeviceProbe");
        quiet.setLevel(Poco::Message::PRIO_ERROR);
        return quiet;
    }();
    return logger;
}

DeviceCallProbes::DeviceCallProbes(DeviceExchanges& exchanges, std::chrono::milliseconds interval)
    : exchanges_(exchanges), interval_(interval) {}

DeviceCallProbes::~DeviceCallProbes() {
    std::unique_lock<std::mutex> lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return watches_.empty(); });
    joinEnded(lock);
}

DeviceCallProbes::Watch* DeviceCallProbes::find(const DeviceCallGate& gate) {
    for (const auto& watch : watches_)
        if (watch->gate == &gate && !watch->forgotten) return watch.get();
    return nullptr;
}

void DeviceCallProbes::joinEnded(std::unique_lock<std::mutex>& lock) {
    if (ended_.empty()) return;
    std::vector<std::thread> ended;
    ended.swap(ended_);
    lock.unlock();
    for (std::thread& thread : ended) thread.join(); // each has left its loop already
    lock.lock();
}

void DeviceCallProbes::watch(DeviceCallGate& gate) {
    std::unique_lock<std::mutex> lock(mutex_);
    joinEnded(lock);
    if (closing_) return;
    if (Watch* known = find(gate)) {
        // A new suspect spell while the last one's checks still run: ask at once.
        known->due = Clock::now();
        changed_.notify_all();
        return;
    }
    auto watch = std::make_unique<Watch>();
    watch->gate = &gate;
    watch->due = Clock::now();
    Watch* started = watch.get();
    watches_.push_back(std::move(watch));
    try {
        started->thread = std::thread(&DeviceCallProbes::checkUntilHealthy, this, started);
    } catch (const std::system_error&) {
        // No thread to spare: the device is told by its callers' next calls (or a reconnect);
        // a later miss tries again.
        watches_.pop_back();
    }
}

void DeviceCallProbes::forget(DeviceCallGate& gate) {
    std::unique_lock<std::mutex> lock(mutex_);
    Watch* watch = find(gate);
    if (!watch) return;
    watch->forgotten = true;
    changed_.notify_all();
    // From within its own check the gate's node ended: the thread must not touch the gate again,
    // and it sees `forgotten` before it would.
    if (std::this_thread::get_id() == watch->thread.get_id()) return;
    // The watch may end (and be gone) before this wakes: look for it first.
    changed_.wait(lock, [this, watch] {
        return std::none_of(watches_.begin(), watches_.end(), [watch](const auto& owned) { return owned.get() == watch; }) ||
               !watch->checking;
    });
}

std::size_t DeviceCallProbes::watched() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(watches_.begin(), watches_.end(), [](const auto& watch) { return !watch->forgotten; }));
}

void DeviceCallProbes::checkUntilHealthy(Watch* watch) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!closing_ && !watch->forgotten) {
        if (exchanges_.stopping()) {
            changed_.wait_for(lock, interval_);
            continue;
        }
        // Decided under this lock: a miss changes the gate before it asks watch(), which waits
        // for the lock, so a miss told while this watch ends starts the next one.
        if (watch->gate->checksDone()) break; // healthy, or suspect and answering: a call tells
        const Clock::time_point now = Clock::now();
        if (now < watch->due) {
            changed_.wait_until(lock, watch->due);
            continue;
        }
        watch->due = now + interval_;
        watch->checking = true;
        DeviceCallGate* gate = watch->gate;
        const uint64_t startedAt = gate->checkStart();
        lock.unlock();
        const bool answered = gate->probe(); // may end the gate: forget() then marks the watch
        lock.lock();
        if (!watch->forgotten) {
            // forget() from another thread waits while the watch is checking.
            lock.unlock();
            gate->noteChecked(answered, startedAt);
            lock.lock();
        }
        watch->checking = false;
        changed_.notify_all();
    }
    // Leave: the thread is joined by the next watch() or the end of the process's checks.
    ended_.push_back(std::move(watch->thread));
    watches_.erase(std::find_if(watches_.begin(), watches_.end(),
                                [watch](const auto& owned) { return owned.get() == watch; }));
    changed_.notify_all();
}

} // namespace tvq
