#include "core/SharePool.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace tvq
