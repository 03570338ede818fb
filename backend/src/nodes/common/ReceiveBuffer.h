#pragma once
#include <Poco/Net/Socket.h>

namespace tvq::nodes {

// Receive buffer a datagram socket asks for: room for a burst of a few thousand datagrams
// while its thread is busy. The kernel caps the request at net.core.rmem_max.
constexpr int kBurstReceiveBufferBytes = 4 * 1024 * 1024;

// Asks for a receive buffer of `bytes` and returns the size the kernel granted (as the kernel
// reports it, bookkeeping included); 0 when it cannot be read. Never throws.
int requestReceiveBuffer(Poco::Net::Socket& socket, int bytes = kBurstReceiveBufferBytes);

} // namespace tvq::nodes
