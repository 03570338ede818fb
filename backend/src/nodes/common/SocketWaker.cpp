#include "nodes/common/SocketWaker.h"

#include "nodes/common/SocketError.h"

#include <Poco/Net/DatagramSocketImpl.h>
#include <Poco/Net/SocketAddress.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

namespace tvq {

namespace {
constexpr int kMaxDrainReads = 256;
constexpr int kDrainBatch = 32;
constexpr int kDrainChunk = 512;
constexpr int kMaxFailures = 8;
constexpr Poco::Timespan::TimeDiff kPollSliceUs = 50 * 1000;
} // namespace

SocketWaker::SocketWaker() noexcept
{
    try {
        auto sock = std::make_unique<Poco::Net::DatagramSocket>(Poco::Net::SocketAddress::IPv4);
        sock->bind(Poco::Net::SocketAddress("127.0.0.1", 0), false);
        sock->connect(sock->address());
        sock->setBlocking(false);
        socket_ = std::move(sock);
        enabled_.exchange(true);
    } catch (...) {
        socket_.reset();
        enabled_.exchange(false);
    }
}

SocketWaker::~SocketWaker() = default;

void SocketWaker::wake() noexcept
{
    if (!enabled_.load())
        return;
    try {
        const char byte = 0x01;
        socket_->sendBytes(&byte, 1);
    } catch (...) {
    }
}

void SocketWaker::drain() noexcept
{
    if (!socket_)
        return;
    // Up to kDrainBatch wake-ups per system call: writers that wake the worker many times
    // while it is busy cost it one call, not one per wake-up. The bytes are not looked at, so
    // every slot reads into the same chunk.
    char chunk[kDrainChunk];
    std::array<iovec, kDrainBatch> parts;
    std::array<mmsghdr, kDrainBatch> headers;
    for (int i = 0; i < kDrainBatch; ++i) {
        parts[i] = {chunk, sizeof chunk};
        headers[i] = {};
        headers[i].msg_hdr.msg_iov = &parts[i];
        headers[i].msg_hdr.msg_iovlen = 1;
    }
    const int fd = socket_->impl()->sockfd();
    int reads = 0;
    int errors = 0;
    while (reads < kMaxDrainReads) {
        const int want = std::min(kDrainBatch, kMaxDrainReads - reads);
        const int n = ::recvmmsg(fd, headers.data(), static_cast<unsigned>(want), MSG_DONTWAIT, nullptr);
        if (n > 0) {
            reads += n;
            if (n < want)
                break; // read empty
            continue;
        }
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        if (errno == EINTR)
            continue;
        if (++errors >= kMaxFailures) {
            enabled_.store(false);
            return;
        }
    }
    if (reads > 0) {
        emptyDrains_ = 0;
    } else if (++emptyDrains_ >= kMaxFailures) {
        enabled_.store(false);
    }
}

namespace {

// poll(2) on the given descriptors for readability, resumed with the time left after a
// signal. POCO's own select and poll build and tear down an epoll set on every call, five
// system calls where one does. Returns the number of ready descriptors (0: timed out).
int pollReadable(pollfd* fds, nfds_t count, const Poco::Timespan& timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::microseconds(std::max<Poco::Timespan::TimeDiff>(0, timeout.totalMicroseconds()));
    for (;;) {
        const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
        const timespec wait{static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
        const int ready = ::ppoll(fds, count, &wait, nullptr);
        if (ready >= 0)
            return ready;
        if (errno != EINTR)
            throwSocketError(errno);
    }
}

} // namespace

bool waitReadable(SocketWaker& waker, Poco::Net::Socket& socket, const Poco::Timespan& timeout)
{
    // A datagram waiting makes the poll below return at once, so a datagram socket is not
    // asked first: one system call less per round of a busy receiver.
    if (dynamic_cast<Poco::Net::DatagramSocketImpl*>(socket.impl()) == nullptr && socket.available() > 0)
        return true;
    pollfd fds[2] = {{socket.impl()->sockfd(), POLLIN, 0}, {-1, POLLIN, 0}};
    if (!waker.enabled() || !waker.socket()) {
        const Poco::Timespan slice(std::min<Poco::Timespan::TimeDiff>(timeout.totalMicroseconds(), kPollSliceUs));
        return pollReadable(fds, 1, slice) > 0;
    }
    fds[1].fd = waker.socket()->impl()->sockfd();
    if (pollReadable(fds, 2, timeout) <= 0)
        return false;
    // An error or hang-up counts as readable: the read that follows reports it, where
    // waiting again would return at once, over and over.
    if (fds[1].revents != 0) {
        waker.drain();
        return false;
    }
    return fds[0].revents != 0;
}

} // namespace tvq
