// WebSocket connections are bounded for as long as they last: those of one remote address
// (loopback and trusted proxies are not), and all browser connections together, by a fixed
// number and by the descriptors and threads the process may still take, whoever the clients
// are; a refusal says which bound and by how much, and a connection that ends gives its place
// back.
#include "service/live/BrowserBound.h"
#include "service/live/WsAddressCount.h"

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


NodeLimits::Usage usageOf(std::size_t descriptors, std::size_t descriptorLimit, std::size_t threads,
                          std::size_t threadLimit) {
    NodeLimits::Usage usage;
    usage.openDescriptors = descriptors;
    usage.descriptorLimit = descriptorLimit;
    usage.threads = threads;
    usage.threadLimit = threadLimit;
    return usage;
}

TEST(BrowserBound, RefusesPastEachBoundWithItsReason) {
    const std::size_t kD = BrowserBound::kDescriptorReserve, kT = BrowserBound::kThreadReserve;
    const struct {
        const char* name;
        std::size_t max;
        NodeLimits::Usage usage;
        std::size_t admitted; // before the first refusal, each admitted one taking its share
        const char* refusal;
    } cases[] = {
        {"fixed maximum", 3, usageOf(10, SIZE_MAX, 5, SIZE_MAX), 3,
         "too many browser connections: 3 open, at most 3"},
        {"descriptors", 1000, usageOf(100, 100 + kD + 5, 5, SIZE_MAX), 2,
         "too many browser connections: 2 open pass the descriptor bound (limit 361 less 256 kept for the HTTP "
         "front, the database, the log and the nodes' reconnects; 104 open now, 2 per browser)"},
        {"threads", 1000, usageOf(10, SIZE_MAX, 20, 20 + kT + 3), 3,
         "too many browser connections: 3 open pass the thread bound (limit 151 less 128 kept for the service's own "
         "threads; 23 running now, 1 per browser)"},
        {"descriptors used up", 1000, usageOf(500, 400, 5, SIZE_MAX), 0,
         "too many browser connections: 0 open pass the descriptor bound (limit 400 less 256 kept for the HTTP "
         "front, the database, the log and the nodes' reconnects; 500 open now, 2 per browser)"},
        {"reserve above the limit", 1000, usageOf(0, 10, 0, 10), 0,
         "too many browser connections: 0 open pass the descriptor bound (limit 10 less 256 kept for the HTTP "
         "front, the database, the log and the nodes' reconnects; 0 open now, 2 per browser)"},
    };
    static_assert(BrowserBound::kDescriptorReserve == 256 && BrowserBound::kThreadReserve == 128,
                  "the texts above name the reserves");
    for (const auto& c : cases) {
        NodeLimits::Usage usage = c.usage;
        auto bound = BrowserBound::create(c.max, [&] { return usage; });
        std::vector<BrowserBound::Claim> held;
        std::string refusal;
        bool first = false;
        for (;;) {
            auto claim = bound->claim(refusal, &first);
            if (!claim) break;
            ASSERT_TRUE(refusal.empty()) << c.name;
            ASSERT_LE(held.size(), c.admitted) << c.name;
            held.push_back(std::move(claim));
            usage.openDescriptors += BrowserBound::kDescriptorsPerBrowser;
            usage.threads += BrowserBound::kThreadsPerBrowser;
        }
        EXPECT_EQ(held.size(), c.admitted) << c.name;
        EXPECT_EQ(bound->open(), c.admitted) << c.name;
        EXPECT_EQ(refusal, c.refusal) << c.name;
        EXPECT_TRUE(first) << c.name;
        // Refused again: not the first refusal any more, and nothing counted.
        EXPECT_FALSE(bound->claim(refusal, &first)) << c.name;
        EXPECT_FALSE(first) << c.name;
        EXPECT_EQ(bound->open(), c.admitted) << c.name;
    }
}

TEST(BrowserBound, AConnectionThatEndsGivesItsPlaceBack) {
    auto bound = BrowserBound::create(2, [] { return usageOf(0, SIZE_MAX, 0, SIZE_MAX); });
    std::string refusal;
    auto a = bound->claim(refusal);
    auto b = bound->claim(refusal);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(bound->claim(refusal));
    BrowserBound::Claim moved(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_FALSE(bound->claim(refusal));
    moved = BrowserBound::Claim();
    EXPECT_EQ(bound->open(), 1u);
    bool first = true;
    auto c = bound->claim(refusal, &first);
    EXPECT_TRUE(c);
    EXPECT_FALSE(first);
    EXPECT_TRUE(refusal.empty());
    // After an admitted one, the next refusal is the first again.
    EXPECT_FALSE(bound->claim(refusal, &first));
    EXPECT_TRUE(first);
}

TEST(BrowserBound, ClaimsOutliveTheirBound) {
    BrowserBound::Claim claim;
    {
        auto bound = BrowserBound::create(1, [] { return usageOf(0, SIZE_MAX, 0, SIZE_MAX); });
        std::string refusal;
        claim = bound->claim(refusal);
        ASSERT_TRUE(claim);
    }
    claim = BrowserBound::Claim();
}

// Each user holds at most its share of the connections, loopback and admins included, and the last
// places are kept for them: one user's tabs never lock out another user or the administrator.
TEST(BrowserBound, EachUserHoldsItsShareAndTheLastPlacesAreKeptForAdmins) {
    auto bound = BrowserBound::create(10, [] { return usageOf(0, SIZE_MAX, 0, SIZE_MAX); }, {3, 2});
    const BrowserBound::Caller viewer{"proxy p user v", "user \"v\" via 10.0.0.5", false};
    const BrowserBound::Caller loopback{"loopback", "this machine", true};
    std::vector<BrowserBound::Claim> held;
    std::string refusal;
    BrowserBound::Refusal why = BrowserBound::Refusal::None;
    const auto open = [&](const BrowserBound::Caller& who) {
        auto claim = bound->claim(who, refusal, nullptr, &why);
        const bool ok = bool(claim);
        held.push_back(std::move(claim));
        return ok;
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(open(viewer)) << refusal;
    EXPECT_FALSE(open(viewer));
    EXPECT_EQ(why, BrowserBound::Refusal::Share);
    EXPECT_EQ(refusal, "too many live connections of user \"v\" via 10.0.0.5: 3 open, at most 3 per user "
                       "(setting ws.max_per_user)");
    for (int user = 0; user < 6; ++user)
        open({"session " + std::to_string(user), "a session", false});
    EXPECT_EQ(bound->open(), 8u) << "non-privileged users fill all but the reserve";
    EXPECT_EQ(why, BrowserBound::Refusal::Pool);
    EXPECT_EQ(refusal, "too many browser connections: 8 open, at most 10, of which the last 2 are kept for "
                       "loopback and admins");
    EXPECT_TRUE(open(loopback)) << refusal;
    EXPECT_TRUE(open({"proxy p user a", "user \"a\"", true})) << refusal;
    EXPECT_FALSE(open(loopback));
    EXPECT_EQ(why, BrowserBound::Refusal::Pool);
    held.clear();
    EXPECT_EQ(bound->open(), 0u) << "closed connections give their places back";
}

TEST(BrowserBound, TheProcessItselfHasRoomForABrowser) {
    auto bound = BrowserBound::create();
    std::string refusal;
    EXPECT_TRUE(bound->claim(refusal)) << refusal;
}

} // namespace
} // namespace tvq
