#pragma once
#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/ServerSocket.h>

#include <cstdint>

namespace tvq::test {

// A TCP port on 127.0.0.1 where nothing listens (taken from the system, then let go).
inline uint16_t closedTcpPort() {
    Poco::Net::ServerSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
    const uint16_t port = probe.address().port();
    probe.close();
    return port;
}

// The same for UDP.
inline uint16_t closedUdpPort() {
    Poco::Net::DatagramSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0), false);
    const uint16_t port = probe.address().port();
    probe.close();
    return port;
}

} // namespace tvq::test
