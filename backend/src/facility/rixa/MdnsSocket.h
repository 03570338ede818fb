#pragma once
// Sending mDNS queries to the group and receiving one message for the record walker.

#include "facility/rixa/MdnsCodec.h"

namespace rixa {

constexpr uint16_t kMdnsPort = 5353;

// 0, or -1 when the local address cannot be read or the send fails.
int mdnsSendMulticast(int fd, const uint8_t* bytes, std::size_t length);
// queryId after a successful send, -1 otherwise (nothing is sent then). Questions are
// QM (class IN) from a socket bound to port 5353, QU otherwise.
int mdnsSendQuery(int fd, const MdnsQuestion* questions, std::size_t count, uint8_t* buffer, std::size_t capacity,
                  uint16_t queryId);
// Receives one datagram and walks it; records handed over, 0 when nothing came, the
// datagram was empty or larger than the buffer.
std::size_t mdnsReceive(int fd, uint8_t* buffer, std::size_t capacity, MdnsRecordHandler handler, void* user,
                        uint16_t onlyQueryId);

} // namespace rixa
