#pragma once
// The network a client address stands for when shares, lock-outs and the password-check line
// count what one client takes. An IPv4 address is its own client (also when written mapped into
// IPv6). An IPv6 address counts as its /64: one line, host or customer is handed a whole /64, so
// a client that picks a fresh address of it for every request is still one client.

#include <Poco/Net/IPAddress.h>

#include <string>

namespace tvq {

// "192.0.2.7" for an IPv4 address, "2001:db8:1:2::/64" for any address of that IPv6 /64.
std::string clientNetwork(const Poco::Net::IPAddress& address);

// The address as a caller is known by: an IPv4 address mapped into IPv6 ("::ffff:192.0.2.7",
// how IPv4 peers reach a socket bound to "::") as that IPv4 address, any other as it is.
Poco::Net::IPAddress plainAddress(const Poco::Net::IPAddress& address);

// The address is this machine's: 127.0.0.0/8 or ::1, mapped into IPv6 or not.
bool loopbackAddress(const Poco::Net::IPAddress& address);

} // namespace tvq
