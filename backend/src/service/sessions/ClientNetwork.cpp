#include "service/sessions/ClientNetwork.h"

#include <array>
#include <cstring>

namespace tvq {

std::string clientNetwork(const Poco::Net::IPAddress& address)
{
    if (address.family() != Poco::Net::IPAddress::IPv6)
        return address.toString();
    std::array<unsigned char, 16> bytes{};
    std::memcpy(bytes.data(), address.addr(), bytes.size());
    if (address.isIPv4Mapped())
        return Poco::Net::IPAddress(bytes.data() + 12, 4).toString();
    std::memset(bytes.data() + 8, 0, 8);
    return Poco::Net::IPAddress(bytes.data(), bytes.size()).toString() + "/64";
}

} // namespace tvq
