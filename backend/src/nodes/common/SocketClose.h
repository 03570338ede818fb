#pragma once
#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <memory>

namespace tvq {

// Shuts a stream socket down in both directions and closes it; errors of either step are
// ignored (the peer may already be gone).
void closeQuietly(Poco::Net::StreamSocket& socket) noexcept;

// Closes the datagram socket, if there is one, and releases it; an error of closing is
// ignored and the socket released all the same.
void releaseQuietly(std::unique_ptr<Poco::Net::DatagramSocket>& socket) noexcept;

} // namespace tvq
