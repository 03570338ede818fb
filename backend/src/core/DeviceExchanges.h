#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace tvq {

// Every device exchange in flight in the process, whatever thread makes it (an HTTP worker, rule
// dispatch, a node's own thread), so that stopping the service ends their waits at once instead
// of after each one's deadline: the stop must not wait for a silent device on a worker that the
// HTTP server joins. One process-wide registry, because an exchange's socket knows no owner.
class DeviceExchanges {
public:
    static DeviceExchanges& process();

    // An exchange in flight from construction to destruction. `abort` ends its wait from another
    // thread (it shuts the socket down; the owner still closes it) and must not block. When the
    // registry is stopped already, `abort` runs at once.
    class Registration {
    public:
        Registration(DeviceExchanges& registry, std::function<void()> abort);
        // After this returns, `abort` is neither running nor called again.
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        DeviceExchanges& registry_;
        uint64_t token_ = 0;
    };

    // Ends every exchange in flight and makes stopping() true, so new ones fail at their start.
    void stopAll();
    bool stopping() const;
    // Exchanges may run again (tests that stop and go on in one process).
    void resume();

    // "the service is stopping"
    static const char* stoppingText();

private:
    mutable std::mutex mutex_;
    bool stopping_ = false;
    uint64_t nextToken_ = 1;
    std::unordered_map<uint64_t, std::function<void()>> aborts_;
};

} // namespace tvq
