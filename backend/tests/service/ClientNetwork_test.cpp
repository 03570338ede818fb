// One client per IPv4 address and per IPv6 /64, however it writes its address.

#include "service/sessions/ClientNetwork.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

TEST(ClientNetwork, IPv4ByAddressIPv6ByItsSlash64)
{
    const struct {
        const char* address;
        const char* network;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"192.0.2.8", "192.0.2.8"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2::7", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::7", "2001:db8:1:3::/64"},
        {"fe80::1", "fe80::/64"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clientNetwork(Poco::Net::IPAddress(c.address)), c.network) << c.address;
}

} // namespace
} // namespace tvq
