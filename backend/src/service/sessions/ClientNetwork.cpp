/*
 * Reduces an address to the text its client is counted under, unwrapping mapped IPv4 addresses
 * first.
 */
#include "service/sessions/ClientNetwork.h"

#include <array>
#include <cstring>

namespace tvq {

Poco::Net::IPAddress plainAddress(const Poco::Net::IPAddress& address)
{
    if (address.family() != Poco::Net::IPAddress::IPv6 || !address.isIPv4Mapped())
        return address;
    // The mapped form is ten zero bytes, two of 0xff, then the IPv4 address in bytes 12 to 15.
    return Poco::Net::IPAddress(static_cast<const unsigned char*>(address.addr()) + 12, 4);
}

bool loopbackAddress(const Poco::Net::IPAddress& address)
{
    return plainAddress(address).isLoopback();
}

std::string clientNetwork(const Poco::Net::IPAddress& address)
{
    if (address.family() != Poco::Net::IPAddress::IPv6 || address.isIPv4Mapped())
        return plainAddress(address).toString();
    std::array<unsigned char, 16> bytes{};
    std::memcpy(bytes.data(), address.addr(), bytes.size());
    // With the lower 64 bits cleared, 2001:db8:1:2::7 and 2001:db8:1:2:a::9 both give
    // "2001:db8:1:2::/64".
    std::memset(bytes.data() + 8, 0, 8);
    return Poco::Net::IPAddress(bytes.data(), bytes.size()).toString() + "/64";
}

} // namespace tvq
