/*
 * Opens TCP connections to an Ember+ provider, writes whole buffers to them and checks whether the
 * other end speaks S101. The probe builds on the other two functions: connect, send one request,
 * then feed the received bytes to a decoder until a frame counts as an answer or time runs out.
 * Failures leave as exceptions.
 */
#include "nodes/console/EmberConnect.h"

#include "nodes/common/SocketClose.h"
#include "nodes/console/ember/S101.h"

#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>

#include <chrono>

namespace tvq::nodes {

namespace {
const Poco::Timespan kConnectTimeout(3, 0);
const Poco::Timespan kSendTimeout(3, 0);
}

Poco::Net::StreamSocket connectEmberSocket(const std::string& host, uint16_t port) {
    Poco::Net::StreamSocket socket;
    socket.connect(Poco::Net::SocketAddress(host, port), kConnectTimeout);
    socket.setNoDelay(true);
    socket.setSendTimeout(kSendTimeout);
    return socket;
}

void sendAllBytes(Poco::Net::StreamSocket& socket, const std::vector<uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // sendBytes may take only part of the data: if 4 of 10 bytes went out, the next call
        // starts at offset 4 with 6 left.
        const int n = socket.sendBytes(bytes.data() + sent, static_cast<int>(bytes.size() - sent));
        // Without this a result of 0 would repeat forever, and a negative one would turn into a
        // huge offset.
        if (n <= 0) throw Poco::Net::NetException("send failed");
        sent += static_cast<std::size_t>(n);
    }
}

void probeEmberProvider(const std::string& host, uint16_t port) {
    Poco::Net::StreamSocket socket = connectEmberSocket(host, port);
    // Closes the socket on each way out, the exceptions below included.
    struct Closer {
        Poco::Net::StreamSocket& s;
        ~Closer() { closeQuietly(s); }
    } closer{socket};
    sendAllBytes(socket, ember::encodeKeepAliveRequest());
    // Lives across the reads, because TCP may deliver one frame in several pieces.
    ember::S101Decoder decoder;
    bool answered = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    uint8_t buffer[4096];
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        // Reads in slices of 250 ms, so that a silent peer cannot hold the loop much past the
        // 3-second deadline.
        socket.setReceiveTimeout(Poco::Timespan(0, 250 * 1000));
        int n = 0;
        try {
            n = socket.receiveBytes(buffer, sizeof buffer);
        } catch (const Poco::TimeoutException&) {
            continue;
        }
        if (n <= 0) throw Poco::Net::ConnectionResetException("closed without an S101 answer");
        decoder.feed(buffer, static_cast<std::size_t>(n), [&](const uint8_t* message, std::size_t size) {
            // The size test comes first so that byte 1 exists; a message that fails either test
            // leaves the loop waiting.
            if (size >= 4 && message[1] == 0x0E) answered = true;
        });
    }
    if (!answered) throw Poco::TimeoutException("no S101 answer");
}

} // namespace tvq::nodes
