/*
 * Joins a multicast group by setting IP_ADD_MEMBERSHIP once for each usable IPv4 address, so that
 * the group is received on every interface that accepts it. A refused join is not logged, it just
 * does not count. Only when none succeeded is the choice of interface left to the system.
 */
#include "facility/MulticastJoin.h"

#include <Poco/Net/IPAddress.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/NetworkInterface.h>

#include <netinet/in.h>

#include <cstring>

namespace tvq {

namespace {

bool joinOn(Poco::Net::DatagramSocket& socket, const Poco::Net::IPAddress& group, const in_addr* local)
{
    ip_mreq request{};
    // The bytes are already in network order and are copied as they stand; four are taken, so the
    // group must be IPv4.
    std::memcpy(&request.imr_multiaddr, group.addr(), sizeof(in_addr));
    request.imr_interface.s_addr = local ? local->s_addr : htonl(INADDR_ANY);
    try {
        socket.impl()->setRawOption(IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

int joinMulticastGroup(Poco::Net::DatagramSocket& socket, const std::string& groupText, Poco::Logger& logger,
                       const std::string& name)
{
    const Poco::Net::IPAddress group(groupText); // throws for a text that is no address
    Poco::Net::NetworkInterface::List interfaces;
    try {
        // The arguments keep only interfaces that have an IP address and are up.
        interfaces = Poco::Net::NetworkInterface::list(true, true);
    } catch (const Poco::Exception& e) {
        try {
            logger.warning(name + " list interfaces: " + e.displayText());
        } catch (...) {
        }
        return 0;
    } catch (...) {
        return 0;
    }
    int count = 0;
    for (const auto& iface : interfaces) {
        if (iface.isLoopback() || !(iface.supportsBroadcast() || iface.supportsMulticast()))
            continue;
        for (const auto& entry : iface.addressList()) {
            const auto& address = entry.get<Poco::Net::NetworkInterface::IP_ADDRESS>();
            if (address.family() != Poco::Net::IPAddress::IPv4)
                continue;
            if (joinOn(socket, group, static_cast<const in_addr*>(address.addr())))
                ++count;
        }
    }
    // Two accepted addresses return 2 and skip this step; with none accepted the result is 1 or 0,
    // depending on this last join.
    if (count == 0 && joinOn(socket, group, nullptr))
        count = 1;
    return count;
}

} // namespace tvq
