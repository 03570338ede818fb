// One client per IPv4 address and per IPv6 /64, however it writes its address; an IPv4 address
// mapped into IPv6 is its IPv4 address, this machine's too.

#include "service/sessions/ClientNetwork.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

TEST(ClientNetwork, IPv4ByAddressIPv6ByItsSlash64)
{
    const struct {
        const char* address;
        const char* network;
        const char* plain;
        bool loopback;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7", "192.0.2.7", false},
        {"192.0.2.8", "192.0.2.8", "192.0.2.8", false},
        {"::ffff:192.0.2.7", "192.0.2.7", "192.0.2.7", false},
        {"2001:db8:1:2::7", "2001:db8:1:2::/64", "2001:db8:1:2::7", false},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64", "2001:db8:1:2:ffff:ffff:ffff:ffff", false},
        {"2001:db8:1:3::7", "2001:db8:1:3::/64", "2001:db8:1:3::7", false},
        {"fe80::1", "fe80::/64", "fe80::1", false},
        {"127.0.0.1", "127.0.0.1", "127.0.0.1", true},
        {"127.0.1.7", "127.0.1.7", "127.0.1.7", true},
        {"::ffff:127.0.0.2", "127.0.0.2", "127.0.0.2", true},
        {"::1", "::/64", "::1", true},
        {"::ffff:7f00:1", "127.0.0.1", "127.0.0.1", true},
    };
    for (const auto& c : cases) {
        const Poco::Net::IPAddress address(c.address);
        EXPECT_EQ(clientNetwork(address), c.network) << c.address;
        EXPECT_EQ(plainAddress(address).toString(), c.plain) << c.address;
        EXPECT_EQ(loopbackAddress(address), c.loopback) << c.address;
    }
}

} // namespace
} // namespace tvq
