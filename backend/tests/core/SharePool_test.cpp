#include "core/SharePool.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvq {
namespace {

SharePool::Holder user(const std::string& key) { return {key, false}; }
SharePool::Holder admin(const std::string& key) { return {key, true}; }

TEST(SharePool, OneKeyTakesNoMoreThanItsShare) {
    auto pool = SharePool::create({10, 3, 2});
    std::string why;
    auto a = pool->take(user("a"), 2, why);
    ASSERT_TRUE(a);
    SharePool::Refusal bound = SharePool::Refusal::None;
    EXPECT_FALSE(pool->take(user("a"), 2, why, &bound));
    EXPECT_EQ(bound, SharePool::Refusal::Share);
    EXPECT_TRUE(pool->take(user("b"), 3, why));
}

TEST(SharePool, TheReserveIsOnlyForPrivilegedCallers) {
    auto pool = SharePool::create({6, 2, 2});
    std::string why;
    auto a = pool->take(user("a"), 2, why);
    auto b = pool->take(user("b"), 2, why);
    SharePool::Refusal bound = SharePool::Refusal::None;
    EXPECT_FALSE(pool->take(user("c"), 1, why, &bound));
    EXPECT_EQ(bound, SharePool::Refusal::Pool);
    EXPECT_NE(why.find("administrator"), std::string::npos) << why;
    auto admins = pool->take(admin("root"), 2, why);
    EXPECT_TRUE(admins);
    EXPECT_FALSE(pool->take(admin("other"), 1, why));
}

TEST(SharePool, AClaimGivesItsPlacesBackWhenItEnds) {
    auto pool = SharePool::create({4, 4, 0});
    std::string why;
    {
        auto a = pool->take(user("a"), 3, why);
        ASSERT_TRUE(a.grow(1, why));
        EXPECT_FALSE(a.grow(1, why));
        EXPECT_EQ(a.held(), 4u);
        SharePool::Claim moved = std::move(a);
        EXPECT_EQ(pool->heldBy("a"), 4u);
    }
    EXPECT_EQ(pool->inUse(), 0u);
    EXPECT_EQ(pool->heldBy("a"), 0u);
    EXPECT_TRUE(pool->take(user("a"), 4, why));
}

TEST(SharePool, ALowerTotalRefusesNewTakesAndKeepsWhatIsHeld) {
    auto pool = SharePool::create({8, 8, 0});
    std::string why;
    auto a = pool->take(user("a"), 6, why);
    pool->setTotal(4);
    EXPECT_EQ(a.held(), 6u);
    EXPECT_FALSE(pool->take(user("b"), 1, why));
    a.release();
    EXPECT_TRUE(pool->take(user("b"), 4, why));
}

// Shares that follow the total (a spool on a disk that fills) change all bounds at once; a claim
// that grows says which bound refused it.
TEST(SharePool, NewLimitsBindTheNextGrowthWhichSaysWhatRefusedIt) {
    auto pool = SharePool::create({100, 50, 20});
    std::string why;
    auto a = pool->take(user("a"), 30, why);
    ASSERT_TRUE(a);
    pool->setLimits({40, 35, 10});
    SharePool::Refusal bound = SharePool::Refusal::None;
    EXPECT_FALSE(a.grow(10, why, &bound));
    EXPECT_EQ(bound, SharePool::Refusal::Share);
    EXPECT_EQ(a.held(), 30u) << "a refused growth holds nothing more";
    EXPECT_FALSE(a.grow(5, why, &bound)) << "30 + 5 pass the 30 open beside the reserve";
    EXPECT_EQ(bound, SharePool::Refusal::Pool);
    auto admin1 = pool->take(admin("z"), 10, why);
    EXPECT_TRUE(admin1) << why;
    EXPECT_EQ(pool->limits().perKey, 35u);
}

// A caller draws on its key's share and its client's; a part beside the reserve is only for
// callers holding few (by key and by client); the reserve only for privileged callers.
TEST(SharePool, AClientsShareAndThePartForFewTableOfCases) {
    using R = SharePool::Refusal;
    struct Take {
        SharePool::Holder holder;
        std::uint64_t places;
    };
    // 20 places: 15 open to all, 3 only for callers holding at most 2, 2 kept for the administrator.
    const SharePool::Limits limits{/*total*/ 20, /*perKey*/ 6, /*reserve*/ 2, /*perClient*/ 8,
                                   /*fewPlaces*/ 2, /*forFew*/ 3};
    const auto holder = [](const char* key, const char* client, bool privileged = false) {
        return SharePool::Holder{key, privileged, client};
    };
    const std::vector<Take> full = {{holder("a", "A"), 6}, {holder("b", "B"), 6}, {holder("c", "C"), 3}};
    std::vector<Take> fuller = full;
    fuller.push_back({holder("d", "D"), 2});
    fuller.push_back({holder("e", "E"), 1});
    const struct {
        const char* what;
        std::vector<Take> held;
        Take take;
        R refusal;
    } cases[] = {
        {"a second key of a client draws on the client's share", {{holder("a", "A"), 6}}, {holder("b", "A"), 3},
         R::Client},
        {"within the client's share", {{holder("a", "A"), 6}}, {holder("b", "A"), 2}, R::None},
        {"no client: only the key's share", {{holder("a", ""), 6}}, {holder("b", ""), 6}, R::None},
        {"the key's share binds before the client's", {{holder("a", "A"), 4}}, {holder("a", "B"), 3}, R::Share},
        {"a holder of many stops where the part for few begins", full, {holder("c", "C"), 1}, R::Pool},
        {"a newcomer takes the part for few", full, {holder("d", "D"), 2}, R::None},
        {"a newcomer asking for many at once is no holder of few", full, {holder("d", "D"), 3}, R::Pool},
        {"a key holding many is no holder of few from another client", full, {holder("c", "D"), 1}, R::Pool},
        {"a client holding many is no holder of few under another key", full, {holder("d", "C"), 1}, R::Pool},
        {"holders of few fill the part for few, not the reserve", fuller, {holder("f", "F"), 1}, R::Pool},
        {"the reserve is for privileged callers", fuller, {holder("root", "", true), 2}, R::None},
        {"a privileged holder of many takes the part for few", full, {holder("c", "C", true), 1}, R::None},
    };
    for (const auto& c : cases) {
        auto pool = SharePool::create(limits);
        std::string why;
        std::vector<SharePool::Claim> claims;
        for (const auto& take : c.held) {
            claims.push_back(pool->take(take.holder, take.places, why));
            ASSERT_TRUE(claims.back()) << c.what << ": " << why;
        }
        R refusal = R::None;
        const bool taken = bool(pool->take(c.take.holder, c.take.places, why, &refusal));
        EXPECT_EQ(refusal, c.refusal) << c.what << ": " << why;
        EXPECT_EQ(taken, c.refusal == R::None) << c.what;
    }
}

// With places of its own for each key within its client, the client's share binds only what its
// keys hold beyond them: many keys of one client each take theirs, one key takes its own and the
// client's share and no more, and what it gives back frees the client's share first.
TEST(SharePool, EachKeyHasPlacesOfItsOwnWithinItsClient) {
    using R = SharePool::Refusal;
    SharePool::Limits limits{/*total*/ 100, /*perKey*/ 6, /*reserve*/ 0, /*perClient*/ 3};
    limits.ownInClient = 2;
    auto pool = SharePool::create(limits);
    const auto login = [](int n, const char* client = "client A") {
        return SharePool::Holder{"login " + std::to_string(n), false, client};
    };
    std::string why;
    R bound = R::None;
    std::vector<SharePool::Claim> office;
    for (int n = 0; n < 10; ++n) {
        office.push_back(pool->take(login(n), 2, why));
        ASSERT_TRUE(office.back()) << n << ": " << why;
    }
    EXPECT_EQ(pool->heldByClient("client A"), 20u);
    EXPECT_EQ(pool->chargedToClient("client A"), 0u);

    auto beyond = pool->take(login(0), 3, why);
    ASSERT_TRUE(beyond) << why;
    EXPECT_FALSE(pool->take(login(0), 1, why, &bound));
    EXPECT_EQ(bound, R::Client);
    EXPECT_EQ(why, "one client may hold 3 beyond 2 of each key and holds 3");
    EXPECT_FALSE(pool->take(login(1), 1, why, &bound)) << "another login past its own draws on the full share";
    EXPECT_EQ(bound, R::Client);
    EXPECT_TRUE(pool->take(login(10), 2, why)) << "a new login takes its own: " << why;
    auto elsewhere = pool->take(login(0, "client B"), 1, why);
    EXPECT_TRUE(elsewhere) << "its own in another client: " << why;
    EXPECT_FALSE(pool->take(login(0, "client B"), 1, why, &bound)) << "the key's share binds across clients";
    EXPECT_EQ(bound, R::Share);

    office[0] = SharePool::Claim(); // login 0 holds 3 in client A: 1 beyond its own
    EXPECT_EQ(pool->chargedToClient("client A"), 1u);
    auto more = pool->take(login(1), 2, why);
    EXPECT_TRUE(more) << why;
    EXPECT_EQ(pool->chargedToClient("client A"), 3u);
    office.clear();
    beyond = SharePool::Claim();
    more = SharePool::Claim();
    EXPECT_EQ(pool->heldByClient("client A"), 0u);
    EXPECT_EQ(pool->chargedToClient("client A"), 0u);
    EXPECT_TRUE(pool->take(login(5), 5, why)) << "the whole share again: " << why;
}

// What a client holds is given back with its claims, whichever key held them.
TEST(SharePool, AClientsPlacesComeBackWithItsClaims) {
    auto pool = SharePool::create({10, 10, 0, 3, 0, 0});
    std::string why;
    {
        auto a = pool->take({"a", false, "client A"}, 2, why);
        auto b = pool->take({"b", false, "client A"}, 1, why);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(pool->heldByClient("client A"), 3u);
        EXPECT_FALSE(a.grow(1, why));
    }
    EXPECT_EQ(pool->heldByClient("client A"), 0u);
    EXPECT_TRUE(pool->take({"c", false, "client A"}, 3, why));
}

} // namespace
} // namespace tvq
