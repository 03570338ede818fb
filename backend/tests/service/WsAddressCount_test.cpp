// WebSocket connections of one remote address are bounded for as long as they last; loopback
// and trusted proxies are not.
#include "service/WsAddressCount.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvq {
namespace {

using Poco::Net::IPAddress;

TEST(WsAddressCount, AnAddressThatFloodsIsRefusedPastItsMaximumAndOthersAreNot) {
    const IPAddress flooder("192.0.2.7"), other("192.0.2.8"), proxy("2001:db8::1");
    auto count = WsAddressCount::create(WsAddressCount::kMaxPerAddress,
                                        [&](const IPAddress& host) { return host == proxy; });
    std::vector<WsAddressCount::Claim> held;
    for (int i = 0; i < 1000; ++i) {
        auto claim = count->claim(flooder);
        if (!claim) break;
        held.push_back(std::move(claim));
    }
    EXPECT_EQ(held.size(), WsAddressCount::kMaxPerAddress);
    EXPECT_FALSE(count->claim(flooder));
    EXPECT_TRUE(count->claim(other));

    // Exempt addresses and loopback take any number.
    std::vector<WsAddressCount::Claim> unbounded;
    for (const IPAddress& host : {proxy, IPAddress("127.0.0.1"), IPAddress("::1")})
        for (std::size_t i = 0; i < 2 * WsAddressCount::kMaxPerAddress; ++i) {
            unbounded.push_back(count->claim(host));
            ASSERT_TRUE(unbounded.back()) << host.toString() << " #" << i;
        }

    // A connection that ends gives its place back, moved or not.
    WsAddressCount::Claim moved(std::move(held.back()));
    held.pop_back();
    EXPECT_FALSE(count->claim(flooder));
    moved = WsAddressCount::Claim();
    auto again = count->claim(flooder);
    EXPECT_TRUE(again);
    EXPECT_FALSE(count->claim(flooder));
    held.clear();
    EXPECT_TRUE(count->claim(flooder));
}

TEST(WsAddressCount, ClaimsOutliveTheirCount) {
    WsAddressCount::Claim claim;
    {
        auto count = WsAddressCount::create(1);
        claim = count->claim(IPAddress("192.0.2.7"));
        ASSERT_TRUE(claim);
    }
    claim = WsAddressCount::Claim(); // gives its place back to a count only it still holds
}

} // namespace
} // namespace tvq
