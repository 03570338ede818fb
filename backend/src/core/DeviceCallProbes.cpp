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

DeviceCallProbes::DeviceCallProbes(DeviceExchanges& exchanges, std::chrono::milliseconds firstProbe,
                                   std::chrono::milliseconds interval)
    : exchanges_(exchanges), firstProbe_(firstProbe), interval_(interval) {}

DeviceCallProbes::~DeviceCallProbes() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void DeviceCallProbes::watch(DeviceCallGate& gate) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closing_) return;
        const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.gate == &gate; });
        if (!known) entries_.push_back({&gate, Clock::now() + firstProbe_});
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread(&DeviceCallProbes::run, this);
            } catch (const std::system_error&) {
                // No thread to spare: the device stays failing until its node reconnects; a
                // later miss tries again.
                entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                              [&](const Entry& e) { return e.gate == &gate; }),
                               entries_.end());
                return;
            }
        }
    }
    changed_.notify_all();
}

void DeviceCallProbes::forget(DeviceCallGate& gate) {
    std::unique_lock<std::mutex> lock(mutex_);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.gate == &gate; }),
                   entries_.end());
    if (probing_ != &gate) return;
    if (std::this_thread::get_id() == thread_.get_id()) {
        probing_ = nullptr; // the probe ended the gate's node: the runner must not touch the gate again
        return;
    }
    changed_.wait(lock, [&] { return probing_ != &gate; });
}

std::size_t DeviceCallProbes::watched() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

void DeviceCallProbes::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!closing_) {
        if (entries_.empty()) {
            changed_.wait(lock);
            continue;
        }
        if (exchanges_.stopping()) {
            changed_.wait_for(lock, interval_);
            continue;
        }
        auto next = std::min_element(entries_.begin(), entries_.end(),
                                     [](const Entry& a, const Entry& b) { return a.due < b.due; });
        DeviceCallGate* gate = next->gate;
        if (!gate->failing()) { // a reconnect made it healthy
            entries_.erase(next);
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (now < next->due) {
            changed_.wait_until(lock, next->due);
            continue;
        }
        next->due = now + interval_;
        probing_ = gate;
        lock.unlock();
        const bool answered = gate->probe(); // may end the gate: forget() then cleared probing_
        lock.lock();
        if (probing_ != gate) continue;
        if (answered) {
            // forget() from another thread waits while probing_ names the gate.
            lock.unlock();
            gate->noteAnswered();
            lock.lock();
            entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                          [&](const Entry& e) { return e.gate == gate && !gate->failing(); }),
                           entries_.end());
        }
        probing_ = nullptr;
        changed_.notify_all();
    }
}

} // namespace tvq
