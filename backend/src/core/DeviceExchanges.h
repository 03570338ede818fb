#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace tvq {

// Every device exchange in flight in the process, whatever thread makes it (an HTTP worker, rule
// dispatch, a node's own thread), so that stopping the service ends their waits at once instead
// of after each one's deadline: the stop must not wait for a silent device on a worker that the
// HTTP server joins. An exchange registered with a deadline is also ended when the deadline
// passes, even while a library (a TLS layer, a protocol library) waits on its socket in a way
// that no time-out of ours reaches. One process-wide registry, because an exchange's socket
// knows no owner.
class DeviceExchanges {
public:
    using Clock = std::chrono::steady_clock;

    static DeviceExchanges& process();
    DeviceExchanges() = default;
    // Ends the deadline watch thread, if it was started.
    ~DeviceExchanges();
    DeviceExchanges(const DeviceExchanges&) = delete;
    DeviceExchanges& operator=(const DeviceExchanges&) = delete;

    // An exchange in flight from construction to destruction. `abort` ends its wait from another
    // thread (it shuts the socket down; the owner still closes it) and must not block; it runs at
    // most once: at the stop, or when `deadline` (if given) has passed. When the registry is
    // stopped already, `abort` runs at once.
    class Registration {
    public:
        Registration(DeviceExchanges& registry, std::function<void()> abort,
                     std::optional<Clock::time_point> deadline = std::nullopt);
        // After this returns, `abort` is neither running nor called again.
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

        // The exchange is over but its connection stays (a WebSocket after its hand-shake): its
        // deadline no longer applies; the stop still does.
        void dropDeadline();

    private:
        DeviceExchanges& registry_;
        uint64_t token_ = 0;
    };

    // Ends every exchange in flight and makes stopping() true, so new ones fail at their next step.
    void stopAll();
    bool stopping() const;
    // Exchanges may run again (tests that stop and go on in one process).
    void resume();

    // "the service is stopping"
    static const char* stoppingText();

private:
    struct Entry {
        std::function<void()> abort;
        std::optional<Clock::time_point> deadline;
    };
    void watchDeadlines();
    void startWatchLocked(); // mutex_ held

    mutable std::mutex mutex_;
    std::condition_variable deadlinesChanged_;
    std::atomic<bool> stopping_{false}; // read on every step of every exchange: no lock
    bool closing_ = false;
    uint64_t nextToken_ = 1;
    std::unordered_map<uint64_t, Entry> entries_;
    std::thread watch_;
};

} // namespace tvq
