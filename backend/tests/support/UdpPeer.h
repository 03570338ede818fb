/*
 * Gives a test one UDP endpoint that sends text to a loopback port and reads back one datagram per
 * call as a string.
 */
#pragma once
#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <cstdint>
#include <string>

namespace tvq::test {

// A UDP peer on a loopback address and an ephemeral port; receive() waits up to 2 seconds.
struct UdpPeer {
    Poco::Net::DatagramSocket socket;

    // Port 0 lets the system pick a free port, which port() then reports.
    explicit UdpPeer(const std::string& address = "127.0.0.1")
        : socket(Poco::Net::SocketAddress(address, 0), false) {
        socket.setReceiveTimeout(Poco::Timespan(2, 0));
    }
    uint16_t port() const { return socket.address().port(); }
    std::string receive() {
        char buffer[9000];
        Poco::Net::SocketAddress from;
        const int n = socket.receiveFrom(buffer, sizeof(buffer), from);
        return std::string(buffer, static_cast<std::size_t>(n));
    }
    void sendTo(const std::string& payload, uint16_t port) {
        socket.sendTo(payload.data(), static_cast<int>(payload.size()), Poco::Net::SocketAddress("127.0.0.1", port));
    }
    bool nothingWaiting() { return socket.available() == 0; }
};

} // namespace tvq::test
