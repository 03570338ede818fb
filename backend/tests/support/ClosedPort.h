#pragma once
#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/ServerSocket.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <unistd.h>

namespace tvq::test {

// Ports handed to a test's servers lie below the range the kernel takes the local ports of
// outgoing connections from, so that no connection made meanwhile (by the test, a peer or the
// code under test) holds one before its server binds it. Each process walks the range from a
// place of its own and never hands out one port twice.
struct PortsBelowEphemeral {
    uint16_t first = 0;
    uint16_t count = 0;

    static const PortsBelowEphemeral& get() {
        static const PortsBelowEphemeral ports = [] {
            unsigned low = 32768;
            std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low;
            const unsigned first = low > 13024 ? low - 12000 : 1024;
            PortsBelowEphemeral p;
            if (low > first + 1000) {
                p.first = static_cast<uint16_t>(first);
                p.count = static_cast<uint16_t>(low - first);
            }
            return p;
        }();
        return ports;
    }
};

// A port of 127.0.0.1 that `binds(port)` finds free; the probe binds without address or port
// reuse, so a port another server holds (with reuse or not) is never handed out.
template <typename Binds> uint16_t portBelowEphemeral(Binds binds) {
    const auto& ports = PortsBelowEphemeral::get();
    static std::atomic<unsigned> next{static_cast<unsigned>(::getpid()) * 97u};
    for (unsigned tries = 0; tries < ports.count; ++tries) {
        const auto port = static_cast<uint16_t>(ports.first + next.fetch_add(1) % ports.count);
        try {
            binds(port);
            return port;
        } catch (const Poco::Exception&) {
            // held by another socket: the next one
        }
    }
    return 0;
}

// A TCP port on 127.0.0.1 where nothing listens, free for a server the test starts.
inline uint16_t closedTcpPort() {
    const uint16_t port = portBelowEphemeral([](uint16_t p) {
        Poco::Net::ServerSocket probe;
        probe.bind(Poco::Net::SocketAddress("127.0.0.1", p), false, false);
    });
    if (port != 0) return port;
    Poco::Net::ServerSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
    return probe.address().port();
}

// The same for UDP.
inline uint16_t closedUdpPort() {
    const uint16_t port = portBelowEphemeral(
        [](uint16_t p) { Poco::Net::DatagramSocket probe(Poco::Net::SocketAddress("127.0.0.1", p), false, false); });
    if (port != 0) return port;
    Poco::Net::DatagramSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0), false);
    return probe.address().port();
}

} // namespace tvq::test
