/*
 * Moves UDP datagrams in batches, with recvmmsg on the way in and sendmmsg on the way out. A
 * receive fills the fixed slots, which the accessors then expose until the next receive overwrites
 * them. Both batch senders share one loop and differ only in whether a full send buffer blocks.
 */
#include "nodes/common/DatagramBatch.h"

#include "nodes/common/SocketError.h"

#include <cerrno>
#include <cstring>

namespace tvq::nodes {

DatagramReceiveBatch::DatagramReceiveBatch() {
    // The headers point into this object's own arrays, so they are wired once and the object must
    // not be copied.
    for (int i = 0; i < kSlots; ++i) {
        parts_[i] = {buffers_[i].data(), kSlotBytes};
        headers_[i].msg_hdr.msg_iov = &parts_[i];
        headers_[i].msg_hdr.msg_iovlen = 1;
        headers_[i].msg_hdr.msg_name = &senders_[i];
    }
}

int DatagramReceiveBatch::receive(Poco::Net::DatagramSocket& socket) {
    // The kernel writes these fields back on each receive. Without the reset, a slot that last
    // held a 16-byte IPv4 address would offer only 16 bytes for a longer IPv6 one.
    for (auto& header : headers_) {
        header.msg_hdr.msg_namelen = sizeof(sockaddr_storage);
        header.msg_hdr.msg_controllen = 0;
        header.msg_hdr.msg_flags = 0;
        header.msg_len = 0;
    }
    const int received = ::recvmmsg(socket.impl()->sockfd(), headers_.data(), kSlots, MSG_DONTWAIT, nullptr);
    if (received >= 0) return received;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    throwSocketError(errno);
}

// The view points into the slot's buffer, so copy the bytes if they must outlive the next receive.
// The index is not checked.
std::string_view DatagramReceiveBatch::payload(int i) const {
    return {buffers_[i].data(), headers_[i].msg_len};
}

const sockaddr* DatagramReceiveBatch::sender(int i) const {
    return reinterpret_cast<const sockaddr*>(&senders_[i]);
}

socklen_t DatagramReceiveBatch::senderLength(int i) const { return headers_[i].msg_hdr.msg_namelen; }

namespace {

// sendmmsg in chunks with `flags`, oldest first. A datagram whose send fails is reported and
// skipped; a send that would block ends the call. Returns how many datagrams were dealt with.
std::size_t sendInChunks(Poco::Net::DatagramSocket& socket, const Poco::Net::SocketAddress& to,
                         const std::deque<std::string>& datagrams, int flags,
                         const std::function<void(const Poco::Exception&)>& onError) {
    constexpr std::size_t kChunk = 64;
    std::array<mmsghdr, kChunk> headers{};
    std::array<iovec, kChunk> parts{};
    const int fd = socket.impl()->sockfd();
    std::size_t next = 0;
    while (next < datagrams.size()) {
        // 150 datagrams go out as chunks of 64, 64 and 22 when each call takes its whole chunk.
        const std::size_t count = std::min(kChunk, datagrams.size() - next);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& datagram = datagrams[next + i];
            parts[i] = {const_cast<char*>(datagram.data()), datagram.size()};
            headers[i] = {};
            headers[i].msg_hdr.msg_name = const_cast<sockaddr*>(to.addr());
            headers[i].msg_hdr.msg_namelen = to.length();
            headers[i].msg_hdr.msg_iov = &parts[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
        const int sent = ::sendmmsg(fd, headers.data(), static_cast<unsigned>(count), flags);
        if (sent > 0) {
            // sendmmsg may take fewer than offered. If 10 of 64 went, the next chunk starts at the
            // eleventh, so a datagram that failed comes first and its error is returned then.
            next += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // The first datagram of the chunk failed: report it and go on after it.
        const int code = sent < 0 ? errno : EIO;
        // Throwing and catching at once turns the error code into the exception object that
        // onError expects.
        try {
            throwSocketError(code);
        } catch (const Poco::Exception& e) {
            onError(e);
        }
        // Stepping past the failed datagram keeps the loop from offering it again forever; it
        // still counts in the result.
        ++next;
    }
    return next;
}

} // namespace

void sendDatagrams(Poco::Net::DatagramSocket& socket, const Poco::Net::SocketAddress& to,
                   const std::deque<std::string>& datagrams,
                   const std::function<void(const Poco::Exception&)>& onError) {
    sendInChunks(socket, to, datagrams, 0, onError);
}

std::size_t sendDatagramsNow(Poco::Net::DatagramSocket& socket, const Poco::Net::SocketAddress& to,
                             const std::deque<std::string>& datagrams,
                             const std::function<void(const Poco::Exception&)>& onError) {
    return sendInChunks(socket, to, datagrams, MSG_DONTWAIT, onError);
}

int sendDatagramNow(Poco::Net::DatagramSocket& socket, const Poco::Net::SocketAddress& to, std::string_view datagram) {
    const int fd = socket.impl()->sockfd();
    for (;;) {
        if (::sendto(fd, datagram.data(), datagram.size(), MSG_DONTWAIT, to.addr(), to.length()) >= 0) return 0;
        if (errno == EINTR) continue;
        // Folding EWOULDBLOCK into EAGAIN leaves callers one code to test for a full buffer.
        return errno == EWOULDBLOCK ? EAGAIN : errno;
    }
}

} // namespace tvq::nodes
