#pragma once
#include "core/DeviceExchanges.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace tvq::nodes {

// What a device exchange's registration shuts down from another thread (at the stop, at the
// deadline, at its node's stop): a descriptor of the handle's own for the exchange's socket,
// never the owner's. The owner may close its descriptor at any moment, and the system may hand
// that number to another socket at once; the handle's copy stays open until the owner lets the
// socket go (release(), or the handle goes), and the registration ends before the copy closes.
// So an abort reaches only the socket it was made for, whatever the owner does meanwhile.
class ShutdownHandle {
public:
    // Which directions an abort shuts down (SHUT_RDWR, or SHUT_RD for a connection whose owner
    // still says goodbye on it), given the handle's own descriptor of the socket; asked under the
    // handle's lock, so it must not block.
    using Directions = std::function<int(int socket)>;

    // Registered with the process's exchanges, ended also when `deadline` (if given) has passed.
    explicit ShutdownHandle(std::optional<DeviceExchanges::Clock::time_point> deadline = std::nullopt,
                            Directions directions = {});
    // Registered with a node's group, which counts stops since `epoch` (taken before connecting).
    ShutdownHandle(DeviceExchanges::Group& group, uint64_t epoch);
    // Ends the registration, then closes the handle's copy.
    ~ShutdownHandle();
    ShutdownHandle(const ShutdownHandle&) = delete;
    ShutdownHandle& operator=(const ShutdownHandle&) = delete;

    // The socket behind `fd` is the one to shut down from now on. When a stop has ended the
    // exchange already, it is shut down at once.
    void watch(int fd);
    // The owner has closed (or is done with) the socket: nothing is shut down any more until
    // the next watch(). Closing the copy here lets the socket really close now.
    void release();

    DeviceExchanges::Registration& registration() { return *registration_; }
    const DeviceExchanges::Registration& registration() const { return *registration_; }

private:
    void shutDown();

    std::mutex mutex_; // held only for a copy's making, shutdown and closing: never across a wait
    int copy_ = -1;
    const Directions directions_;
    std::optional<DeviceExchanges::Registration> registration_;
};

} // namespace tvq::nodes
