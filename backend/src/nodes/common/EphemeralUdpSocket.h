#pragma once
#include <Poco/Net/DatagramSocket.h>

namespace tvq::nodes {

// A UDP socket on a port of its own that the system picks, on every address (IPv6 when `v6`).
// Without SO_REUSEADDR: with it, the system may hand out a port another such socket holds
// already, and the datagrams meant for one node then reach the other.
Poco::Net::DatagramSocket ephemeralUdpSocket(bool v6);

} // namespace tvq::nodes
