#pragma once
#include <Poco/Net/StreamSocket.h>

namespace tvq {

// Shuts a stream socket down in both directions and closes it; errors of either step are
// ignored (the peer may already be gone).
void closeQuietly(Poco::Net::StreamSocket& socket) noexcept;

} // namespace tvq
