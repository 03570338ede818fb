/*
 * Runs one UDP request and reply over a fresh socket that lives only for the call. Each attempt
 * sends the same bytes again under its own deadline; waitReadable sleeps until a datagram or that
 * deadline, and the inner loop drops what does not match and waits on. The sequence number stays
 * the same across attempts, so a late answer to the first send still completes the second. The
 * caller's reply is written only on success.
 */
#include "facility/rixa/DanteTransact.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rixa {

namespace {

class UdpSocket {
public:
    UdpSocket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~UdpSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

enum class Wait { Ready, TimedOut, Failed };

// The time left is worked out anew on each pass, so a signal that interrupts poll does not
// lengthen the wait. Less than a whole millisecond rounds to 0 and counts as timed out.
Wait waitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) return Wait::TimedOut;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0) return Wait::Ready;
        if (n == 0) return Wait::TimedOut;
        if (errno != EINTR) return Wait::Failed;
    }
}

} // namespace

bool rixa_transact(const TransactSettings& settings, const ControlEndpoint& endpoint,
                   const std::vector<uint8_t>& request, uint16_t sequence, std::vector<uint8_t>& reply) {
    UdpSocket sock;
    if (sock.fd() < 0) return false;
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_port = htons(endpoint.port);
    if (::inet_pton(AF_INET, endpoint.ipv4.c_str(), &dest.sin_addr) != 1) return false;
    // A connected socket only delivers datagrams from the device's own address and port,
    // so no other sender can answer in its place by guessing the sequence number.
    if (::connect(sock.fd(), reinterpret_cast<const sockaddr*>(&dest), sizeof dest) != 0) return false;

    std::vector<uint8_t> buffer(kReceiveBufferSize);
    const auto timeout = std::chrono::milliseconds(settings.timeoutMs);
    // With the defaults, 2 retries and 500 ms, silence costs three sends and about 1.5 seconds.
    for (int attempt = 0; attempt <= settings.retries; ++attempt) {
        if (::send(sock.fd(), request.data(), request.size(), 0) < 0) return false;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const Wait w = waitReadable(sock.fd(), deadline);
            if (w == Wait::TimedOut) break;
            if (w == Wait::Failed) return false;
            // MSG_TRUNC reports the datagram's real length, so an oversized one is seen.
            const ssize_t n = ::recv(sock.fd(), buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT);
            if (n < 0) {
                // What poll reported can be gone by the time recv runs; MSG_DONTWAIT then yields
                // EAGAIN instead of blocking past the deadline.
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
                // ICMP port unreachable from a closed port: keep waiting like for silence.
                if (errno == ECONNREFUSED) continue;
                return false;
            }
            // A 9000-byte datagram gives n = 9000 with only 8192 bytes held, and ends the exchange
            // without another retry.
            if (static_cast<std::size_t>(n) > buffer.size()) return false;
            if (n < 10) continue;
            const uint16_t seq = static_cast<uint16_t>((buffer[4] << 8) | buffer[5]);
            if (seq != sequence) continue;
            reply.assign(buffer.begin(), buffer.begin() + n);
            return true;
        }
    }
    return false;
}

} // namespace rixa
