#pragma once
#include <Poco/Net/StreamSocket.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tvq::nodes {

// Socket plumbing shared by the Ember+ node's connections.

// Connects with a bounded time-out (a black-holed host fails within it), TCP_NODELAY and a
// 3-second send time-out. POCO exceptions on failure.
Poco::Net::StreamSocket connectEmberSocket(const std::string& host, uint16_t port);
// Sends every byte or throws.
void sendAllBytes(Poco::Net::StreamSocket& socket, const std::vector<uint8_t>& bytes);
// Connects, sends a KeepAlive request and waits up to 3 seconds for any valid S101 frame
// of the provider; closes the connection again. A listener that does not speak S101 fails
// with a Poco::TimeoutException ("no S101 answer"), other failures with their POCO exception.
void probeEmberProvider(const std::string& host, uint16_t port);

} // namespace tvq::nodes
