#pragma once
#include <Poco/Logger.h>
#include <Poco/Net/DatagramSocket.h>

#include <string>

namespace tvq {

// Joins an IPv4 multicast group on every interface that is up, is not loopback, has an
// IPv4 address and can broadcast or multicast (one join per such address); when none
// succeeded, one join on the default interface. Returns how many joins succeeded. When the
// interface list cannot be read, logs "<name> list interfaces: ..." and joins nothing.
// The memberships end when the socket is closed.
int joinMulticastGroup(Poco::Net::DatagramSocket& socket, const std::string& group, Poco::Logger& logger,
                       const std::string& name);

} // namespace tvq
