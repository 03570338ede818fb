#pragma once
// Group membership and outgoing interfaces for the facility's multicast listeners and senders.

#include <Poco/Logger.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/MulticastSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tvq {

struct MulticastInterface {
    std::string displayName;
    Poco::Net::IPAddress address; // IPv4
};

// Interfaces that are up, not loopback, carry IPv4 and can broadcast or multicast; one entry
// per IPv4 address. Throws when the interface list cannot be read.
std::vector<MulticastInterface> multicastInterfaces();

// Joins group on every suitable interface, falling back to one join on the default interface
// when none succeeded; returns the number of joins. With a logger each join and failure is
// logged under name. When the interface list cannot be read nothing is joined.
int joinMulticastOnAllInterfaces(Poco::Net::MulticastSocket& socket, const Poco::Net::IPAddress& group,
                                 Poco::Logger* logger, const std::string& name);

// Receives one datagram into buffer: its size, or 0 after the receive timeout or after any
// other receive error (then only after a pause of 50 ms, so a broken socket cannot spin).
int receiveDatagram(Poco::Net::DatagramSocket& socket, std::vector<uint8_t>& buffer, Poco::Net::SocketAddress& sender);

// Makes the IPv4 address the socket's outgoing multicast interface.
void setMulticastSource(Poco::Net::MulticastSocket& socket, const Poco::Net::IPAddress& address);

} // namespace tvq
