#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tvq {

class WorkerPlace;

// HTTP workers that wait on devices for their clients (a rule fired by hand, a value whose rules
// write, a script run, a tree read, a probe). Such a worker parks for the wait: it gives its place
// among the workers back (WorkerPlace) and a standby thread serves the next request, so however
// many callers wait on slow or silent devices, /health, the logins, the listings and the edits
// find a worker. How long a caller waits for its turn at a device is its own bound
// (ClientDeviceWait); nobody is refused because others wait before it.
//
// What is left here guards the process's threads against a flood: at most `parked` threads park
// in all, at most `perDevice` of them on one device, so a slow or silent device's callers never
// take another device's threads. Both are far above what a burst of healthy callers needs.
class DeviceWaitBound {
public:
    struct Limits {
        // 256 threads park at most: a few MiB of stacks resident, far below any process thread
        // limit; 64 on one device: 50 callers held by one device answering in 4.7 s all fit, and
        // four such devices at once still leave room for the others.
        std::size_t parked = 256;
        std::size_t perDevice = 64;
    };

    // The bound of the service's HTTP workers.
    static DeviceWaitBound& httpWorkers();

    // `stopped`, when given, says the service stops (default: the device exchange registry's stop).
    DeviceWaitBound();
    explicit DeviceWaitBound(Limits limits, std::function<bool()> stopped = {});
    void setLimits(Limits limits);
    Limits limits() const;
    std::size_t parked() const;
    std::size_t parkedOn(const void* device) const;

    // Held while a thread is parked on a device; gives the worker place back to the thread, and
    // the share to the device, when it goes. An empty one (false) was refused.
    class Parking {
    public:
        Parking() = default;
        Parking(Parking&& other) noexcept;
        Parking& operator=(Parking&& other) noexcept;
        Parking(const Parking&) = delete;
        Parking& operator=(const Parking&) = delete;
        ~Parking() { leave(); }
        explicit operator bool() const { return bound_ != nullptr; }

    private:
        friend class DeviceWaitBound;
        void leave();
        DeviceWaitBound* bound_ = nullptr;
        const void* device_ = nullptr;
        WorkerPlace* place_ = nullptr; // released for the wait; retaken on leaving
    };

    // Parks the calling thread on `device` (any address that stands for one device): its worker
    // place, when it holds one, is given back until the Parking goes. Refused at once, with the
    // reason in `refusal`, while the service stops or when the device's share or the ceiling is
    // full: a flood, not a caller that waits too long.
    Parking park(const void* device, std::string& refusal);

private:
    void leave(const void* device);

    const std::function<bool()> stopped_;
    mutable std::mutex mutex_;
    Limits limits_;
    std::size_t parked_ = 0;
    std::unordered_map<const void*, std::size_t> perDevice_;
};

} // namespace tvq
