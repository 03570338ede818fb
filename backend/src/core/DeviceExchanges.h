#pragma once
#include <Poco/Exception.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace tvq {

class DeadlineRecord;

// What a device exchange ended by a stop throws: "Exchange stopped: <why>".
POCO_DECLARE_EXCEPTION(, ExchangeStoppedException, Poco::IOException)

// Every device exchange in flight in the process, whatever thread makes it (an HTTP worker, rule
// dispatch, a node's own thread), so that stopping the service ends their waits at once instead
// of after each one's deadline: the stop must not wait for a silent device on a worker that the
// HTTP server joins. An exchange registered with a deadline is also ended when the deadline
// passes, even while a library (a TLS layer, a protocol library) waits on its socket in a way
// that no time-out of ours reaches. One process-wide registry, because an exchange's socket
// knows no owner; a node that must end its own exchanges (at disconnect) registers them in a
// Group of its own as well.
class DeviceExchanges {
public:
    using Clock = std::chrono::steady_clock;

    static DeviceExchanges& process();
    DeviceExchanges() = default;
    // Ends the deadline watch thread, if it was started.
    ~DeviceExchanges();
    DeviceExchanges(const DeviceExchanges&) = delete;
    DeviceExchanges& operator=(const DeviceExchanges&) = delete;

    class Registration;

    // One owner's exchanges (a node's), which the owner ends on its own (at disconnect) while
    // the rest go on. Unlike the registry's stop, a group's stop holds only for the exchanges
    // in flight: later ones run as usual. Every registration of a group ends before it goes.
    class Group {
    public:
        explicit Group(DeviceExchanges& registry = process());
        ~Group();
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

        // Taken before an exchange connects: a stopAll() between this and its registration
        // ends it too.
        uint64_t epoch() const { return epoch_.load(); }
        // Ends this group's exchanges in flight.
        void stopAll();

    private:
        friend class Registration;
        friend class DeviceExchanges;
        DeviceExchanges& registry_;
        std::atomic<uint64_t> epoch_{0};
    };

    // An exchange in flight from construction to destruction. `abort` ends its wait from another
    // thread (it shuts the socket down; the owner still closes it) and must not block; it runs at
    // most once: at the stop, at its group's stop, or when `deadline` (if given) has passed. When
    // the registry is stopped already, or the group was stopped since `epoch`, `abort` runs at once.
    class Registration {
    public:
        Registration(DeviceExchanges& registry, std::function<void()> abort,
                     std::optional<Clock::time_point> deadline = std::nullopt);
        Registration(Group& group, uint64_t epoch, std::function<void()> abort,
                     std::optional<Clock::time_point> deadline = std::nullopt);
        // After this returns, `abort` is neither running nor called again.
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

        // The exchange is over but its connection stays (a WebSocket after its hand-shake): its
        // deadline no longer applies; the stop still does.
        void dropDeadline();

        // A stop (the registry's or the group's) ended this exchange.
        bool stopped() const;
        // Throws ExchangeStoppedException ("the service is stopping", "the node was stopped")
        // when a stop ended the exchange.
        void throwIfStopped() const;

    private:
        friend class DeviceExchanges;
        void enter(std::function<void()> abort, std::optional<Clock::time_point> deadline, Group* group,
                   uint64_t epoch);

        DeviceExchanges& registry_;
        uint64_t token_ = 0;
        std::atomic<bool> stopped_{false};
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
        Group* group = nullptr;
        Registration* owner = nullptr; // valid while the entry is held: it leaves under the lock
        // The device call the exchange belongs to, told when the watch ends it at its deadline.
        std::shared_ptr<DeadlineRecord> call;
    };
    void watchDeadlines();
    void startWatchLocked(); // mutex_ held
    void stopGroup(Group& group);
    void forgetGroup(Group& group);

    mutable std::mutex mutex_;
    std::condition_variable deadlinesChanged_;
    std::atomic<bool> stopping_{false}; // read on every step of every exchange: no lock
    bool closing_ = false;
    uint64_t nextToken_ = 1;
    std::unordered_map<uint64_t, Entry> entries_;
    std::thread watch_;
};

} // namespace tvq
