// Exports share builds: a caller shares one a reader still holds while it is fresh and nothing
// was written since; the builds held count against a budget, a new one waits for room and is
// refused with the reason when its wait runs out.
#include "api/SharedExport.h"

#include "support/HangDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace tvq {
namespace {

using namespace std::chrono_literals;

struct Exports {
    std::atomic<std::uint64_t> writes{0};
    std::atomic<int> builds{0};
    SharedExport exports;

    explicit Exports(SharedExport::Limits limits, std::shared_ptr<SharePool> pool = nullptr)
        : exports(limits, [this] { return writes.load(); }, {"exports", "export failed"}, std::move(pool)) {}

    BuiltExport get(std::size_t bytes = 1000, const SharePool::Holder* caller = nullptr) {
        return exports.get([&] {
            ++builds;
            auto pieces = std::make_shared<const std::deque<std::string>>(1, std::string(bytes, 'x'));
            return BuiltExport{pieces, bytes, "", false};
        }, caller);
    }
    BuiltExport get(const SharePool::Holder& caller) { return get(1000, &caller); }
};

SharedExport::Limits limits(std::chrono::milliseconds freshFor, std::size_t bytes = 10000,
                            std::chrono::milliseconds maxWait = 0ms) {
    SharedExport::Limits l;
    l.freshFor = freshFor;
    l.bytes = bytes;
    l.maxWait = maxWait;
    return l;
}

TEST(SharedExport, ReadersShareAFreshBuildUntilSomethingIsWritten) {
    const struct {
        const char* name;
        std::chrono::milliseconds freshFor;
        bool writeBetween;
        bool shared;
    } cases[] = {
        {"fresh, nothing written: shared", std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline * 10),
         false, true},
        {"fresh, but a write came: built anew", std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline * 10),
         true, false},
        {"no longer fresh, budget not spent: built anew", 0ms, false, false},
    };
    for (const auto& c : cases) {
        Exports e(limits(c.freshFor));
        const BuiltExport first = e.get();
        ASSERT_TRUE(first.pieces) << c.name;
        if (c.writeBetween) ++e.writes;
        if (c.freshFor == 0ms) std::this_thread::sleep_for(2ms);  // past a freshness of none
        const BuiltExport second = e.get();
        ASSERT_TRUE(second.pieces) << c.name;
        EXPECT_EQ(second.pieces == first.pieces, c.shared) << c.name;
        EXPECT_EQ(e.builds.load(), c.shared ? 1 : 2) << c.name;
    }
}

TEST(SharedExport, HeldBuildsCountAgainstTheBudgetUntilTheirReadersLetGo) {
    Exports e(limits(0ms, 2500));
    BuiltExport a = e.get();
    BuiltExport b = e.get();
    EXPECT_EQ(e.exports.bytesHeld(), 2000u);
    EXPECT_EQ(e.builds.load(), 2);

    // The budget is spent: with nothing written since, the newest build is the same
    // configuration and is shared however old it is.
    BuiltExport c = e.get();
    EXPECT_EQ(c.pieces, b.pieces);

    // After a write it is not: the new build waits for room, and its caller hears why.
    ++e.writes;
    const BuiltExport refused = e.get();
    EXPECT_TRUE(refused.busy);
    EXPECT_FALSE(refused.pieces);
    EXPECT_EQ(refused.error, "busy: exports still being sent hold 2000 of 2500 bytes; try again shortly");

    // Readers that let go give their bytes back.
    a = BuiltExport{};
    EXPECT_EQ(e.exports.bytesHeld(), 1000u);
    const BuiltExport after = e.get();
    EXPECT_TRUE(after.pieces);
    b = BuiltExport{};
    c = BuiltExport{};
    EXPECT_EQ(e.exports.bytesHeld(), 1000u);
}

TEST(SharedExport, ABuildWaitsForRoomWhileAReaderHoldsIt) {
    Exports e(limits(0ms, 1500, std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline * 10)));
    BuiltExport held = e.get();
    ++e.writes;
    auto waiter = std::async(std::launch::async, [&] { return e.get(); });
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout) << "no room beside the one held";
    held = BuiltExport{};
    const BuiltExport built = waiter.get();
    EXPECT_TRUE(built.pieces);
    EXPECT_EQ(e.builds.load(), 2);
}

TEST(SharedExport, AStopEndsAWaitForRoomAndRefusesTheBuild) {
    Exports e(limits(0ms, 1500, std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline * 10)));
    BuiltExport held = e.get();
    ++e.writes;
    auto waiter = std::async(std::launch::async, [&] { return e.get(); });
    stopSharedExports();
    const bool ended = waiter.wait_for(test::kHangDeadline) == std::future_status::ready;
    stopSharedExports(false);
    held = BuiltExport{};  // a wait the stop did not end ends here
    ASSERT_TRUE(ended) << "the wait for room outlived the stop";
    const BuiltExport refused = waiter.get();
    EXPECT_FALSE(refused.pieces);
    EXPECT_TRUE(refused.busy);
    EXPECT_EQ(e.builds.load(), 1);
}

TEST(SharedExport, AWaitBeforeARefusalIsTheLimitsWaitInAll) {
    // A caller that comes while another waits for room waits for the build after it, within its
    // own wait: not that one's wait and then a second of its own.
    constexpr auto kWait = 4000ms;
    Exports e(limits(0ms, 1500, kWait));
    BuiltExport held = e.get();
    ++e.writes;
    auto first = std::async(std::launch::async, [&] { return e.get(); });
    const auto asked = std::chrono::steady_clock::now();
    const BuiltExport second = e.get();
    const auto waited = std::chrono::steady_clock::now() - asked;
    EXPECT_TRUE(second.busy);
    EXPECT_TRUE(first.get().busy);
    // Both waits one after the other would be twice the wait; the slack is for a loaded machine.
    EXPECT_LT(waited, kWait * 2 - 1000ms) << "the second caller waited for the first caller's wait and then its own";
}

SharePool::Holder caller(const std::string& key, const std::string& client = {}) {
    return SharePool::Holder{key, false, client};
}

TEST(SharedExport, CallersAreChargedForTheBuildsTheyMakeWithinTheirShare) {
    // Builds of 1000 bytes, a budget of 2500 for builds that refresh live values, a share of 2500
    // per caller and client in a pool of 10000.
    const auto pool = SharePool::create({10000, 2500, 0, 2500, 0, 0});
    Exports e(limits(0ms, 2500), pool);
    const SharePool::Holder slow = caller("slow reader", "network 10.0.0.1");
    const SharePool::Holder other = caller("another user", "network 10.0.0.2");
    const SharePool::Holder sameClient = caller("another login", "network 10.0.0.1");

    // The slow reader's readers hold two builds of it (the budget is full) and it asks again:
    // nothing was written, so it shares the newest.
    std::vector<BuiltExport> held{e.get(slow), e.get(slow)};
    held.push_back(e.get(slow));
    EXPECT_EQ(held[2].pieces, held[1].pieces);
    EXPECT_EQ(pool->heldBy("slow reader"), 2000u);

    // After a write the newest holds too little: another user makes a build of its own beside
    // what the slow reader holds, charged to it.
    ++e.writes;
    const BuiltExport others = e.get(other);
    ASSERT_TRUE(others.pieces);
    EXPECT_EQ(pool->heldBy("another user"), 1000u);

    // The slow reader shares that one (it holds the write).
    held.push_back(e.get(slow));
    EXPECT_EQ(held.back().pieces, others.pieces);

    // After another write a login of the slow reader's client finds its client's share spent by
    // the slow reader's readers, and hears why; another user still has room of its own.
    ++e.writes;
    const BuiltExport refused = e.get(sameClient);
    EXPECT_TRUE(refused.busy);
    EXPECT_EQ(refused.error,
              "busy: exports still being sent: one client may hold 2500 and holds 2000 bytes; try again shortly");
    const BuiltExport othersAgain = e.get(other);
    ASSERT_TRUE(othersAgain.pieces);
    EXPECT_NE(othersAgain.pieces, others.pieces);
    EXPECT_EQ(e.get(slow).pieces, othersAgain.pieces) << "the slow reader shares the build holding every write";

    // What the slow reader's readers let go is given back.
    held.clear();
    EXPECT_EQ(pool->heldBy("slow reader"), 0u);
    EXPECT_EQ(pool->heldByClient("network 10.0.0.1"), 0u);
}

TEST(SharedExport, ABusySourceIsSharedWhileNoPersonWroteAndItsBuildIsFresh) {
    const auto fresh = std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline * 10);
    const auto pool = SharePool::create({10000, 2500, 0, 2500, 0, 0});
    Exports e(limits(fresh, 2500), pool);
    const SharePool::Holder a = caller("a"), b = caller("b");
    const BuiltExport first = e.get(a);
    EXPECT_EQ(e.get(b).pieces, first.pieces) << "fresh and nothing written: shared";
    ++e.writes;
    const BuiltExport afterWrite = e.get(b);
    EXPECT_NE(afterWrite.pieces, first.pieces) << "a write answered before: built anew";
    EXPECT_EQ(e.builds.load(), 2);
}

}  // namespace
}  // namespace tvq
