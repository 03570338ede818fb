// WebSocket connections are bounded for as long as they last: those of one user and of one client
// (its network, beyond a few of each of its logins), and all browser connections together, by a fixed number and
// by the descriptors and threads the process may still take, whoever the clients are; a refusal
// says which bound and by how much, and a connection that ends gives its place back.
#include "service/live/BrowserBound.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvq {
namespace {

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

// Opens connections of callers, held until cleared; the last refusal and which bound gave it.
struct Opener {
    BrowserBound& bound;
    struct {
        std::vector<BrowserBound::Claim> held;
        std::string refusal;
        BrowserBound::Refusal why = BrowserBound::Refusal::None;
    } last = {};
    bool operator()(const BrowserBound::Caller& who) {
        auto claim = bound.claim(who, last.refusal, nullptr, &last.why);
        const bool ok = bool(claim);
        if (ok)
            last.held.push_back(std::move(claim));
        return ok;
    }
};

// Each user holds at most its share of the connections, loopback and admins included, and the last
// places are kept for them: one user's tabs never lock out another user or the administrator.
TEST(BrowserBound, EachUserHoldsItsShareAndTheLastPlacesAreKeptForAdmins) {
    auto bound = BrowserBound::create(10, [] { return usageOf(0, SIZE_MAX, 0, SIZE_MAX); }, {3, 2, 64, 16, 0});
    const BrowserBound::Caller viewer{"proxy p user v", "user \"v\" via 10.0.0.5", false};
    const BrowserBound::Caller loopback{"loopback", "this machine", true};
    Opener open{*bound};
    auto& [held, refusal, why] = open.last;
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

// One caller logging in from many addresses holds no more than each address's share, and holders of
// many places are refused before the last part of the pool: another user's browser, with a few
// tabs, and this machine still get in.
TEST(BrowserBound, ManyLoginsOfManyClientsLeaveRoomForANewcomerAndTheAdministrator) {
    auto bound = BrowserBound::create(BrowserBound::kMaxBrowsers, [] { return usageOf(0, SIZE_MAX, 0, SIZE_MAX); },
                                      BrowserBound::Shares{});
    Opener open{*bound};
    auto& [held, refusal, why] = open.last;
    const auto attacker = [](int login, int address) {
        const std::string client = "client 10.9.0." + std::to_string(address);
        return BrowserBound::Caller{"session " + std::to_string(login), "a session", false, client,
                                    client.substr(7)};
    };
    // One login from one address: its own and the client's share bind before the user's.
    const std::size_t perAddress = BrowserBound::kOwnPerLogin + BrowserBound::kDefaultPerClient;
    for (std::size_t i = 0; i < perAddress; ++i)
        ASSERT_TRUE(open(attacker(0, 0))) << refusal;
    EXPECT_FALSE(open(attacker(0, 0)));
    EXPECT_EQ(why, BrowserBound::Refusal::Share);
    EXPECT_EQ(refusal, "too many WebSocket connections from this address (at most 64 per client beyond the first 8 "
                       "of each login, setting ws.max_per_client): 10.9.0.0 holds 72, 64 of them beyond its "
                       "logins' first");
    for (std::size_t i = 0; i < BrowserBound::kOwnPerLogin; ++i)
        ASSERT_TRUE(open(attacker(1, 0))) << "a second login from the address takes its own: " << refusal;
    EXPECT_FALSE(open(attacker(1, 0))) << "and shares its client's share";
    // 46 more logins from 46 more addresses open one more each in turn while any gets one: every
    // client passes the few places together, then grows.
    for (bool any = true; any;) {
        any = false;
        for (int login = 1; login < 47; ++login)
            any = open(attacker(login, login)) || any;
    }
    EXPECT_EQ(why, BrowserBound::Refusal::Pool);
    EXPECT_LT(bound->open(), 47 * perAddress) << "holders of many stop where the part for few begins";
    // Another user, with four tabs of two connections each, and this machine get in.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(open({"session other", "a session", false, "client 10.9.1.1", "10.9.1.1"})) << refusal;
    EXPECT_TRUE(open({"loopback 127.0.0.1", "this machine", true, "", ""})) << refusal;
    held.clear();
    EXPECT_EQ(bound->open(), 0u);
}

// An office behind one address: each of its 40 logins opens two tabs' worth, and one of them opening
// all it can takes its own and the client's share, not the others' own; they and another address
// still get in.
TEST(BrowserBound, EachBrowserOfAnOfficeOpensItsOwnBesideOneThatTakesAll) {
    auto bound = BrowserBound::create(BrowserBound::kMaxBrowsers, [] { return usageOf(0, SIZE_MAX, 0, SIZE_MAX); },
                                      BrowserBound::Shares{});
    Opener open{*bound};
    auto& [held, refusal, why] = open.last;
    const auto browser = [](int n) {
        return BrowserBound::Caller{"device " + std::to_string(n), "a browser", false, "client 10.9.2.1", "10.9.2.1"};
    };
    for (int n = 0; n < 40; ++n)
        for (int socket = 0; socket < 2; ++socket)
            ASSERT_TRUE(open(browser(n))) << n << ": " << refusal;
    std::size_t taken = 2;
    while (open(browser(0)))
        ++taken;
    EXPECT_EQ(why, BrowserBound::Refusal::Share);
    EXPECT_EQ(taken, BrowserBound::kOwnPerLogin + BrowserBound::kDefaultPerClient);
    for (int n = 1; n < 40; ++n)
        for (std::size_t socket = 2; socket < BrowserBound::kOwnPerLogin; ++socket)
            EXPECT_TRUE(open(browser(n))) << n << ": " << refusal;
    EXPECT_FALSE(open(browser(1))) << "past its own, the client's share is taken";
    EXPECT_TRUE(open({"device other", "a browser", false, "client 10.9.2.2", "10.9.2.2"})) << refusal;
    EXPECT_EQ(bound->open(), 40 * BrowserBound::kOwnPerLogin + BrowserBound::kDefaultPerClient + 1);
    held.clear();
    EXPECT_EQ(bound->open(), 0u);
}

TEST(BrowserBound, TheProcessItselfHasRoomForABrowser) {
    auto bound = BrowserBound::create();
    std::string refusal;
    EXPECT_TRUE(bound->claim(refusal)) << refusal;
}

} // namespace
} // namespace tvq
