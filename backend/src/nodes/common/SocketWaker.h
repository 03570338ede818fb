#pragma once
#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/Socket.h>
#include <Poco/Timespan.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace tvq {

// Wake-up channel for a socket worker: the worker waits on its own socket and on this
// one at once (waitReadable), and any other thread interrupts that wait with wake().
//
// The channel is a non-blocking UDP socket bound to 127.0.0.1 on a system-chosen port
// and connected to itself, so a datagram sent on it becomes readable on it. When it
// cannot be built, or later proves broken, the waker is disabled for good: wake() does
// nothing and waitReadable() falls back to polling in slices of at most 50 ms.
//
// Owned by exactly one node or connection object; constructed before its worker starts
// and destroyed after it ended. wake() may run on any thread; drain() and
// waitReadable() only on the owner's worker thread.
class SocketWaker {
public:
    // Never throws and logs nothing; a failure leaves the waker disabled.
    SocketWaker() noexcept;
    ~SocketWaker();

    SocketWaker(const SocketWaker&) = delete;
    SocketWaker& operator=(const SocketWaker&) = delete;

    // Sends one byte (0x01) when enabled; errors are swallowed. Takes no lock.
    void wake() noexcept;

    // Reads the channel empty (at most 256 reads of up to 512 bytes, up to 32 per system
    // call). Eight failed reads
    // in one call, or eight calls in a row that read nothing, disable the waker.
    void drain() noexcept;

    bool enabled() const noexcept { return enabled_.load(); }
    int32_t emptyDrains() const noexcept { return emptyDrains_; }

    // The channel's socket, or nullptr when construction failed.
    Poco::Net::DatagramSocket* socket() noexcept { return socket_.get(); }

private:
    std::unique_ptr<Poco::Net::DatagramSocket> socket_;
    std::atomic<bool> enabled_{false};
    int32_t emptyDrains_ = 0;
};

// Waits until `socket` can be read (true) or the waker fired or the timeout passed
// (false). Bytes already available on a stream socket return true at once (a datagram
// socket is not asked: the poll sees a waiting datagram just as fast). When the waker fires it is
// drained and the result is false even if the socket became readable as well: the
// caller handles its queued work or stop request, then calls again. Errors of the
// availability check, the poll or the wait reach the caller as exceptions.
bool waitReadable(SocketWaker& waker, Poco::Net::Socket& socket, const Poco::Timespan& timeout);

} // namespace tvq
