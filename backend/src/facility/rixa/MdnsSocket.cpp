/*
 * Sends mDNS queries to the multicast group and reads single datagrams for the record walker,
 * keeping no state of its own: what it needs to know about a socket is read back through
 * getsockname. The address family picks the IPv4 or IPv6 group, and the local port decides which
 * kind of reply is asked for. Queries are encoded in the caller's buffer and sent from there.
 * Received datagrams land in the caller's buffer and are walked in place, so that buffer must stay
 * untouched until the handler is done.
 */
#include "facility/rixa/MdnsSocket.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace rixa {

namespace {

bool localAddress(int fd, sockaddr_storage& local) {
    socklen_t len = sizeof local;
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0;
}

uint16_t localPort(const sockaddr_storage& local) {
    if (local.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(local).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in&>(local).sin_port);
}

} // namespace

int mdnsSendMulticast(int fd, const uint8_t* bytes, std::size_t length) {
    sockaddr_storage local{};
    if (!localAddress(fd, local)) return -1;
    ssize_t sent;
    if (local.ss_family == AF_INET6) {
        sockaddr_in6 dest{};
        dest.sin6_family = AF_INET6;
        dest.sin6_port = htons(kMdnsPort);
        ::inet_pton(AF_INET6, "ff02::fb", &dest.sin6_addr);
        sent = ::sendto(fd, bytes, length, 0, reinterpret_cast<const sockaddr*>(&dest), sizeof dest);
    } else {
        sockaddr_in dest{};
        dest.sin_family = AF_INET;
        dest.sin_port = htons(kMdnsPort);
        ::inet_pton(AF_INET, "224.0.0.251", &dest.sin_addr);
        sent = ::sendto(fd, bytes, length, 0, reinterpret_cast<const sockaddr*>(&dest), sizeof dest);
    }
    return sent < 0 ? -1 : 0;
}

int mdnsSendQuery(int fd, const MdnsQuestion* questions, std::size_t count, uint8_t* buffer, std::size_t capacity,
                  uint16_t queryId) {
    // A socket on another port misses answers multicast to 5353, so the top class bit asks for
    // unicast replies unless the local port is known to be 5353.
    uint16_t questionClass = kMdnsClassIn | kMdnsUnicastReply;
    sockaddr_storage local{};
    if (localAddress(fd, local) && localPort(local) == kMdnsPort) questionClass = kMdnsClassIn;
    const int used = mdnsBuildQuery(questions, count, buffer, capacity, queryId, questionClass);
    if (used < 0) return -1;
    if (mdnsSendMulticast(fd, buffer, static_cast<std::size_t>(used)) != 0) return -1;
    // The id doubles as the success value, so a query sent with id 0 returns 0 on success.
    return queryId;
}

std::size_t mdnsReceive(int fd, uint8_t* buffer, std::size_t capacity, MdnsRecordHandler handler, void* user,
                        uint16_t onlyQueryId) {
    sockaddr_storage sender{};
    socklen_t senderLength = sizeof sender;
    // MSG_TRUNC gives the datagram's real length: one that did not fit is dropped whole.
    const ssize_t n = ::recvfrom(fd, buffer, capacity, MSG_TRUNC | MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&sender), &senderLength);
    // With MSG_TRUNC n can exceed the buffer: 5000 bytes sent to a 4096-byte buffer give n = 5000,
    // and parsing that length would read past the end.
    if (n <= 0 || static_cast<std::size_t>(n) > capacity) return 0;
    return mdnsParseMessage(buffer, static_cast<std::size_t>(n), handler, user, onlyQueryId,
                            reinterpret_cast<const sockaddr*>(&sender), senderLength);
}

} // namespace rixa
