/*
 * Lets a wait on a socket be cut short: wake() sends a byte through a loopback UDP socket
 * connected to itself, and waitReadable() selects on that socket next to the caller's. Without a
 * working waker it polls in short slices instead.
 */
#include "nodes/SocketWaker.h"

#include <Poco/Net/SocketAddress.h>

#include <algorithm>

namespace tvq {

namespace {
constexpr int kMaxDrainReads = 256;
constexpr int kDrainChunk = 512;
constexpr int kMaxFailures = 8;
constexpr Poco::Timespan::TimeDiff kPollSliceUs = 50 * 1000;
} // namespace

SocketWaker::SocketWaker() noexcept
{
    try {
        auto sock = std::make_unique<Poco::Net::DatagramSocket>(Poco::Net::SocketAddress::IPv4);
        sock->bind(Poco::Net::SocketAddress("127.0.0.1", 0), false);
        // Being its own peer, the socket can send without naming an address and receives only its
        // own datagrams.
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
        // A failed send is dropped; non-blocking mode keeps a full buffer from stalling the
        // caller.
        socket_->sendBytes(&byte, 1);
    } catch (...) {
    }
}

void SocketWaker::drain() noexcept
{
    if (!socket_)
        return;
    int reads = 0;
    int errors = 0;
    char chunk[kDrainChunk];
    for (int i = 0; i < kMaxDrainReads; ++i) {
        try {
            const int n = socket_->receiveBytes(chunk, sizeof chunk);
            // A negative count means the queue is empty.
            if (n < 0)
                break;
            ++reads;
        } catch (...) {
            if (++errors >= kMaxFailures) {
                enabled_.store(false);
                return;
            }
        }
    }
    if (reads > 0) {
        // One successful read restarts the count; eight empty drains in a row switch the waker
        // off.
        emptyDrains_ = 0;
    } else if (++emptyDrains_ >= kMaxFailures) {
        enabled_.store(false);
    }
}

bool waitReadable(SocketWaker& waker, Poco::Net::Socket& socket, const Poco::Timespan& timeout)
{
    // Pending data wins, and a queued wake stays for a later call.
    if (socket.available() > 0)
        return true;
    if (!waker.enabled() || !waker.socket()) {
        // A 200 ms timeout waits at most 50 ms here, so false can come early and callers must
        // loop.
        const Poco::Timespan slice(std::min<Poco::Timespan::TimeDiff>(timeout.totalMicroseconds(), kPollSliceUs));
        return socket.poll(slice, Poco::Net::Socket::SELECT_READ);
    }
    const Poco::Net::Socket wakerSocket = *waker.socket();
    Poco::Net::Socket::SocketList readList{socket, wakerSocket};
    Poco::Net::Socket::SocketList writeList;
    Poco::Net::Socket::SocketList exceptList;
    if (Poco::Net::Socket::select(readList, writeList, exceptList, timeout) <= 0)
        return false;
    const bool wakerFired = std::find(readList.begin(), readList.end(), wakerSocket) != readList.end();
    if (wakerFired) {
        waker.drain();
        // A wake returns false even if the socket is ready too; its data stays queued for the next
        // call.
        return false;
    }
    return std::find(readList.begin(), readList.end(), socket) != readList.end();
}

} // namespace tvq
