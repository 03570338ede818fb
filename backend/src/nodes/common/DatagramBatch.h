#pragma once
#include <Poco/Exception.h>
#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace tvq::nodes {

// The datagrams waiting on a socket, taken with one system call (recvmmsg) instead of one
// call each: a busy receiver pays for the call once per batch. Holds kSlots buffers of
// kSlotBytes; a longer datagram is cut to that length, as a plain receive would cut it.
// Large (about 130 KiB): keep one per receive thread.
class DatagramReceiveBatch {
public:
    static constexpr int kSlots = 16;
    static constexpr std::size_t kSlotBytes = 8192;

    DatagramReceiveBatch();
    DatagramReceiveBatch(const DatagramReceiveBatch&) = delete;
    DatagramReceiveBatch& operator=(const DatagramReceiveBatch&) = delete;

    // Takes up to kSlots datagrams that are already waiting, without blocking; 0 when none
    // is. A failure throws the exception POCO's receiveFrom throws for it.
    int receive(Poco::Net::DatagramSocket& socket);

    // Of datagram i of the last receive (0 <= i < its result):
    std::string_view payload(int i) const;
    const sockaddr* sender(int i) const;
    socklen_t senderLength(int i) const;

private:
    std::array<mmsghdr, kSlots> headers_{};
    std::array<iovec, kSlots> parts_{};
    std::array<sockaddr_storage, kSlots> senders_{};
    std::array<std::array<char, kSlotBytes>, kSlots> buffers_;
};

// Sends each datagram, oldest first, to `to` with as few system calls as possible
// (sendmmsg). A datagram whose send fails is handed to onError with the exception POCO's
// sendTo throws for it and is not retried; the others are still sent.
void sendDatagrams(Poco::Net::DatagramSocket& socket, const Poco::Net::SocketAddress& to,
                   const std::deque<std::string>& datagrams,
                   const std::function<void(const Poco::Exception&)>& onError);

// As sendDatagrams, without ever blocking: stops at the first datagram the socket's send
// buffer has no room for. Returns how many datagrams, from the first, were sent or reported
// as failed; the rest were not touched.
std::size_t sendDatagramsNow(Poco::Net::DatagramSocket& socket, const Poco::Net::SocketAddress& to,
                             const std::deque<std::string>& datagrams,
                             const std::function<void(const Poco::Exception&)>& onError);

// Sends one datagram to `to` without ever blocking. Returns 0 when it went out, EAGAIN when
// the socket's send buffer is full (nothing was sent), or the error code of a failed send
// (throwSocketError turns it into the exception POCO's sendTo would throw).
int sendDatagramNow(Poco::Net::DatagramSocket& socket, const Poco::Net::SocketAddress& to, std::string_view datagram);

} // namespace tvq::nodes
