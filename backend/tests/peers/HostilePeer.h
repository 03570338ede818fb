#pragma once
// A device that answers badly, on 127.0.0.1: it trickles a reply one byte at a time and never
// ends it, floods an endless one, or stays silent. Each accepted connection gets the same treatment; the
// peer counts connections and notices when the client hangs up, so tests wait on events.

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvq::test {

class HostilePeer {
public:
    enum class Mode {
        Trickle, // `opening` one byte per `interval`, then `filler` one byte per interval for ever
        Flood,   // `opening` at once, then `filler` over and over as fast as the client reads
        Silent,  // accepts and never sends a byte
    };

    // Listens on `at`: a free port of 127.0.0.1 unless a test needs a device's fixed port.
    HostilePeer(Mode mode, std::string opening, std::string filler,
                std::chrono::milliseconds interval = std::chrono::milliseconds(1000),
                const Poco::Net::SocketAddress& at = Poco::Net::SocketAddress("127.0.0.1", 0));
    ~HostilePeer();
    HostilePeer(const HostilePeer&) = delete;
    HostilePeer& operator=(const HostilePeer&) = delete;

    uint16_t port() const { return port_; }
    Poco::Net::SocketAddress address() const { return server_.address(); }
    std::size_t connections() const;
    // Waits until `count` connections were hung up by the client; false after `timeout`.
    bool waitHungUp(std::size_t count, std::chrono::seconds timeout = std::chrono::seconds(60)) const;

private:
    void acceptLoop();
    void serve(Poco::Net::StreamSocket socket);

    const Mode mode_;
    const std::string opening_;
    const std::string filler_;
    const std::chrono::milliseconds interval_;
    Poco::Net::ServerSocket server_;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::size_t connections_ = 0;
    std::size_t hungUp_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> servers_;
};

} // namespace tvq::test
