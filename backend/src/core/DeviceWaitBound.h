#pragma once
#include <cstddef>
#include <mutex>
#include <string>

namespace tvq {

// HTTP workers that wait on devices (a rule fired by hand, a script run, a tree read), bounded
// together: a device may keep such a worker for its whole deadline (a 30 s Ember+ lookup, a
// 10 s BrightSign tree), and without a bound a few clients asking slow or silent devices hold
// every worker while /health, the listings and the logins wait. Past the bound a caller is
// refused at once (the route answers 503 with the reason and Retry-After) instead of holding a
// worker. Node threads that dispatch their own rules never pass it: they wait as the device does.
class DeviceWaitBound {
public:
    // The bound of the service's HTTP workers, sized at start (sizeFor).
    static DeviceWaitBound& httpWorkers();

    // Three eighths of the workers, at least one: 6 of the 16. The app's own hand firings, a
    // tree view and a script run fit; ten workers stay free for everything that never waits on
    // a device, even while each of the six waits out a device's full deadline.
    static std::size_t sizeFor(int workers);

    explicit DeviceWaitBound(std::size_t size = sizeFor(16));
    void resize(std::size_t size);
    std::size_t size() const;
    std::size_t waiting() const;

    // Held while a worker waits on a device; an empty one (false) was refused.
    class Pass {
    public:
        Pass() = default;
        Pass(Pass&& other) noexcept;
        Pass& operator=(Pass&& other) noexcept;
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass() { release(); }
        explicit operator bool() const { return bound_ != nullptr; }

    private:
        friend class DeviceWaitBound;
        void release();
        DeviceWaitBound* bound_ = nullptr;
    };

    // A pass, or an empty one with the reason in `refusal`: "busy: 6 requests wait on devices
    // already (at most 6 at once); try again shortly".
    Pass enter(std::string& refusal);

private:
    void leave();

    mutable std::mutex mutex_;
    std::size_t size_;
    std::size_t waiting_ = 0;
};

} // namespace tvq
