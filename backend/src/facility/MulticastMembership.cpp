/*
 * Finds the IPv4 interfaces fit for multicast, joins a group on them, receives datagrams and picks
 * the interface for sending. multicastInterfaces supplies the list that
 * joinMulticastOnAllInterfaces walks, and ipv4 turns addresses into the raw form the socket
 * options take. Joining and receiving report trouble through their return value, while
 * multicastInterfaces and setMulticastSource let exceptions through.
 */
#include "facility/MulticastMembership.h"
#include "core/QuietLog.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetworkInterface.h>

#include <netinet/in.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace tvq {

namespace {

void logQuietly(Poco::Logger* logger, Poco::Message::Priority prio, const std::string& text) {
    // A null logger means silence. The tvq:: is needed because this overload hides the one outside
    // the unnamed namespace.
    if (logger) tvq::logQuietly(*logger, prio, text);
}

in_addr ipv4(const Poco::Net::IPAddress& address) {
    in_addr raw{};
    // Copies four bytes in network order, so the address must be IPv4.
    std::memcpy(&raw, address.addr(), sizeof raw);
    return raw;
}

} // namespace

std::vector<MulticastInterface> multicastInterfaces() {
    std::vector<MulticastInterface> list;
    for (const Poco::Net::NetworkInterface& nic : Poco::Net::NetworkInterface::list(true, true)) {
        if (nic.isLoopback() || !(nic.supportsBroadcast() || nic.supportsMulticast())) continue;
        for (const auto& entry : nic.addressList()) {
            const Poco::Net::IPAddress& address = entry.get<Poco::Net::NetworkInterface::IP_ADDRESS>();
            if (address.family() != Poco::Net::IPAddress::IPv4) continue;
            // An interface with two IPv4 addresses gives two entries with the same display name.
            list.push_back({nic.displayName(), address});
        }
    }
    return list;
}

int joinMulticastOnAllInterfaces(Poco::Net::MulticastSocket& socket, const Poco::Net::IPAddress& group,
                                 Poco::Logger* logger, const std::string& name) {
    std::vector<MulticastInterface> interfaces;
    try {
        interfaces = multicastInterfaces();
    } catch (const Poco::Exception& e) {
        logQuietly(logger, Poco::Message::PRIO_WARNING, name + " list interfaces: " + e.displayText());
        return 0;
    } catch (...) {
        return 0;
    }
    int count = 0;
    for (const MulticastInterface& nic : interfaces) {
        // The try sits inside the loop so that one refused interface does not keep the group from
        // the rest. A second address of an interface can be refused because the group is already
        // joined there.
        try {
            ip_mreq request{};
            request.imr_multiaddr = ipv4(group);
            request.imr_interface = ipv4(nic.address);
            socket.impl()->setRawOption(IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request);
            ++count;
            logQuietly(logger, Poco::Message::PRIO_INFORMATION,
                       name + " joined " + group.toString() + " on iface '" + nic.displayName + "'");
        } catch (const Poco::Exception& e) {
            logQuietly(logger, Poco::Message::PRIO_WARNING,
                       name + " joinGroup on '" + nic.displayName + "' failed: " + e.displayText());
        } catch (...) {
        }
    }
    // Reached with 0 when every join failed or no interface was suitable.
    if (count == 0) {
        try {
            socket.joinGroup(group);
            count = 1;
            logQuietly(logger, Poco::Message::PRIO_WARNING,
                       name + " fallback to default-route join for " + group.toString());
        } catch (...) {
        }
    }
    return count;
}

int receiveDatagram(Poco::Net::DatagramSocket& socket, std::vector<uint8_t>& buffer, Poco::Net::SocketAddress& sender) {
    try {
        // The buffer keeps its size, so only the returned count tells how many bytes are fresh. A
        // datagram longer than the buffer is cut to fit, and an empty one returns 0 just like a
        // timeout.
        const int n = socket.receiveFrom(buffer.data(), static_cast<int>(buffer.size()), sender);
        return n > 0 ? n : 0;
    } catch (const Poco::TimeoutException&) {
        return 0;
    } catch (...) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return 0;
    }
}

void setMulticastSource(Poco::Net::MulticastSocket& socket, const Poco::Net::IPAddress& address) {
    const in_addr raw = ipv4(address);
    // The option takes a bare address in network order. A failure is thrown to the caller.
    socket.impl()->setRawOption(IPPROTO_IP, IP_MULTICAST_IF, &raw, sizeof raw);
}

} // namespace tvq
