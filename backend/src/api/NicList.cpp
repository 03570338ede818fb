/*
 * Walks the network interfaces Poco reports and picks IPv4 addresses from them, once to build a
 * list for display and once to test a single address; both walks read the system afresh and keep
 * nothing between calls.
 */
#include "api/NicList.h"

#include <Poco/Net/NetworkInterface.h>

namespace tvq {

std::vector<NicEntry> listNics() {
    std::vector<NicEntry> out;
    try {
        // The two flags ask Poco for interfaces that have an IP address and are up, so neither is
        // tested again here.
        for (const Poco::Net::NetworkInterface& nic : Poco::Net::NetworkInterface::list(true, true)) {
            if (nic.isLoopback()) continue;
            std::string ip;
            for (const auto& entry : nic.addressList()) {
                const Poco::Net::IPAddress& address = entry.get<Poco::Net::NetworkInterface::IP_ADDRESS>();
                if (address.family() == Poco::Net::IPAddress::IPv4) {
                    ip = address.toString();
                    break;
                }
            }
            // An interface with IPv6 addresses alone leaves ip empty and is skipped, as is one
            // whose first IPv4 address is link-local, such as 169.254.10.3.
            if (ip.empty() || ip.rfind("169.254.", 0) == 0) continue;
            out.push_back({ip, nic.displayName()});
        }
    } catch (...) {
        // The list ends with what was gathered.
    }
    return out;
}

bool isInterfaceAddress(const std::string& ip) {
    try {
        for (const Poco::Net::NetworkInterface& nic : Poco::Net::NetworkInterface::list(true, true)) {
            if (nic.isLoopback()) continue;
            for (const auto& entry : nic.addressList()) {
                const Poco::Net::IPAddress& address = entry.get<Poco::Net::NetworkInterface::IP_ADDRESS>();
                if (address.family() == Poco::Net::IPAddress::IPv4 && address.toString() == ip) return true;
            }
        }
    } catch (...) {
        // An interface list that cannot be read holds no address.
    }
    return false;
}

}  // namespace tvq
