#pragma once
#include <Poco/Logger.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tvq {

class DeviceCallGate;
class DeviceExchanges;

// Asks failing devices in the background whether they answer again (DeviceCallGate::probe), so
// that no caller's write is spent on finding out: the first probe soon after the miss, then one
// a second until the device answers. One thread for every failing device of the process,
// started with the first one; a probe of a silent device takes its kind's deadline, so probes
// of several silent devices follow each other. While the service stops, nothing is probed (and
// the stop ends a probe's exchange in flight).
class DeviceCallProbes {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFirstProbe{200};
    static constexpr std::chrono::milliseconds kInterval{1000};

    static DeviceCallProbes& process();
    explicit DeviceCallProbes(DeviceExchanges& exchanges, std::chrono::milliseconds firstProbe = kFirstProbe,
                              std::chrono::milliseconds interval = kInterval);
    // Ends the thread; a probe in flight runs to its end first.
    ~DeviceCallProbes();
    DeviceCallProbes(const DeviceCallProbes&) = delete;
    DeviceCallProbes& operator=(const DeviceCallProbes&) = delete;

    // The gate turned failing: probe it until it is healthy again.
    void watch(DeviceCallGate& gate);
    // The gate goes away: after this returns no probe of it runs (but from within its own probe,
    // where the gate's node may end with the probe's last hold of it).
    void forget(DeviceCallGate& gate);
    // The logger a probe gives the exchanges it expects to fail while the device is silent: their
    // warnings are dropped (the gate's refusals say why already), errors still show.
    static Poco::Logger& quietLogger();
    // Gates waiting for a probe (tests).
    std::size_t watched() const;

private:
    struct Entry {
        DeviceCallGate* gate;
        Clock::time_point due;
    };
    void run();

    DeviceExchanges& exchanges_;
    const std::chrono::milliseconds firstProbe_;
    const std::chrono::milliseconds interval_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> entries_;
    DeviceCallGate* probing_ = nullptr; // the gate whose probe runs; cleared by forget() from within it
    bool closing_ = false;
    std::thread thread_;
};

} // namespace tvq
