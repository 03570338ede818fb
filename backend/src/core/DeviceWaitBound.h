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
//
// The ceiling is shared fairly: a device's callers are refused for it only while the device holds
// at least its share (the ceiling over the devices holding places, never below `shareFloor`).
// Devices flooded by callers may fill the ceiling before another device is asked at all, and
// a place once held is never taken back, so a device below its share still parks past the
// ceiling, up to twice the ceiling in all: that stays the bound of the threads, and a device
// with few callers beside flooded ones always finds a place.
class DeviceWaitBound {
public:
    struct Limits {
        // 256 threads park at most before the devices past their share are refused (512 at
        // most in all): a few MiB of stacks resident, far below any process thread limit; 64 on
        // one device: 50 callers held by one device answering in 4.7 s all fit, and four such
        // devices at once still leave room for the others.
        std::size_t parked = 256;
        std::size_t perDevice = 64;
        // The smallest share: with 32 devices holding places or more, each still takes 8.
        std::size_t shareFloor = 8;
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
    // place, when it holds one, is given back until the Parking goes; a parking inside another
    // on the same thread counts for its device, and the place stays with the outer one. Refused
    // at once, with the reason in `refusal`, while the service stops, when the device's bound is
    // full, when the ceiling is full and the device holds its fair share, or at twice the
    // ceiling: a flood, not a caller that waits too long.
    Parking park(const void* device, std::string& refusal);

    // The fair share of a device while `holders` devices hold places (the device itself among
    // them), under `limits`.
    static std::size_t fairShare(const Limits& limits, std::size_t holders);

private:
    void leave(const void* device);
    // Why `device`, holding `onDevice` places, gets no further one now; empty when it gets one.
    std::string refusalLocked(const void* device, std::size_t onDevice) const;

    const std::function<bool()> stopped_;
    mutable std::mutex mutex_;
    Limits limits_;
    std::size_t parked_ = 0;
    std::unordered_map<const void*, std::size_t> perDevice_;
};

} // namespace tvq
