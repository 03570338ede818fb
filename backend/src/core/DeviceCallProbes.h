#pragma once
#include <Poco/Logger.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tvq {

class DeviceCallGate;
class DeviceExchanges;

// Asks suspect and failing devices in the background whether they answer (DeviceCallGate's
// check), so that no caller's write is spent on a silent device: a suspect device at once and
// then every second until it answers; a failing one every second until it is healthy again (an
// answer lets a trial call through). Each device is checked on a thread of its own, started
// when it turns suspect or failing and ended when the checks have nothing left to find (so at
// most one per node): a silent device's check takes its kind's deadline and never holds up
// another device's. While the service stops, nothing is checked (and the stop ends a check's
// exchange in flight).
class DeviceCallProbes {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{1000};

    static DeviceCallProbes& process();
    explicit DeviceCallProbes(DeviceExchanges& exchanges, std::chrono::milliseconds interval = kInterval);
    // Ends the checks; a check in flight runs to its end first.
    ~DeviceCallProbes();
    DeviceCallProbes(const DeviceCallProbes&) = delete;
    DeviceCallProbes& operator=(const DeviceCallProbes&) = delete;

    // The gate turned suspect or failing: check it at once, then until its checks are done.
    void watch(DeviceCallGate& gate);
    // The gate goes away: after this returns no check of it runs (but from within its own check,
    // where the gate's node may end with the probe's last hold of it).
    void forget(DeviceCallGate& gate);
    // The logger a probe gives the exchanges it expects to fail while the device is silent: their
    // warnings are dropped (the gate's refusals say why already), errors still show.
    static Poco::Logger& quietLogger();
    // Gates being checked (tests).
    std::size_t watched() const;

private:
    struct Watch {
        DeviceCallGate* gate;
        Clock::time_point due;
        std::thread thread;
        bool checking = false;  // the gate's probe runs: forget() waits for it
        bool forgotten = false; // the gate went away: never touched again
    };
    void checkUntilHealthy(Watch* watch);
    // Under the lock: the watch of `gate` still in use, if any.
    Watch* find(const DeviceCallGate& gate);
    // Joins the threads whose watches ended.
    void joinEnded(std::unique_lock<std::mutex>& lock);

    DeviceExchanges& exchanges_;
    const std::chrono::milliseconds interval_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Watch>> watches_;
    std::vector<std::thread> ended_; // threads of ended watches, to be joined
    bool closing_ = false;
};

} // namespace tvq
