/*
 * Binds a UDP socket to the wildcard address, passing port 0 for a system-chosen one.
 */
#include "nodes/common/EphemeralUdpSocket.h"

#include <Poco/Net/SocketAddress.h>

namespace tvq::nodes {

Poco::Net::DatagramSocket ephemeralUdpSocket(bool v6) {
    return Poco::Net::DatagramSocket(Poco::Net::SocketAddress(v6 ? "::" : "0.0.0.0", 0), false, false);
}

} // namespace tvq::nodes
