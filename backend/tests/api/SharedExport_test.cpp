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
    std::atomic<std::uint64_t> live{0};  // changes of live members
    std::atomic<int> builds{0};
    SharedExport exports;

    explicit Exports(SharedExport::Limits limits, std::shared_ptr<SharePool> pool = nullptr, bool counted = false)
        : exports(limits, [this] { return writes.load(); }, {"exports", "export failed"}, std::move(pool),
                  counted ? std::function<std::uint64_t()>([this] { return live.load(); })
                          : std::function<std::uint64_t()>()) {}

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

constexpr std::size_t kMiB = 1024 * 1024;

TEST(SharedExport, HeldBuildsCountAgainstTheBudgetUntilTheirReadersLetGo) {
    Exports e(limits(0ms, 5 * kMiB / 2));
    BuiltExport a = e.get(kMiB);
    BuiltExport b = e.get(kMiB);
    EXPECT_EQ(e.exports.bytesHeld(), 2 * kMiB);
    EXPECT_EQ(e.builds.load(), 2);

    // The budget is spent: with nothing written since, the newest build is the same
    // configuration and is shared however old it is.
    BuiltExport c = e.get(kMiB);
    EXPECT_EQ(c.pieces, b.pieces);

    // After a write it is not: the new build waits for room, and its caller hears why, in MiB.
    ++e.writes;
    const BuiltExport refused = e.get(kMiB);
    EXPECT_TRUE(refused.busy);
    EXPECT_FALSE(refused.pieces);
    EXPECT_EQ(refused.error, "busy: exports still being sent hold 2 MiB of 2.5 MiB; try again shortly");

    // Readers that let go give their bytes back.
    a = BuiltExport{};
    EXPECT_EQ(e.exports.bytesHeld(), kMiB);
    const BuiltExport after = e.get(kMiB);
    EXPECT_TRUE(after.pieces);
    b = BuiltExport{};
    c = BuiltExport{};
    EXPECT_EQ(e.exports.bytesHeld(), kMiB);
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

// Builds of 1 MiB; a budget of 2.5 MiB for builds that refresh live values; a share of 2.5 MiB
// per caller and client for the builds their readers hold, in a room of 10 MiB for all builds,
// the last 4 MiB for the administrator.
SharedExport::Limits pooled(std::chrono::milliseconds freshFor) {
    SharedExport::Limits l = limits(freshFor, 5 * kMiB / 2);
    l.readerShare = 5 * kMiB / 2;
    return l;
}
std::shared_ptr<SharePool> room() {
    return SharePool::create({10 * kMiB, SharePool::kNoBound, 4 * kMiB, SharePool::kNoBound, 0, 0});
}

TEST(SharedExport, EachCallersReadersAreChargedForTheBuildsTheyHoldWithinTheirShare) {
    const auto pool = room();
    Exports e(pooled(0ms), pool);
    const SharePool::Holder slow = caller("slow reader", "network 10.0.0.1");
    const SharePool::Holder other = caller("another user", "network 10.0.0.2");
    const SharePool::Holder sameClient = caller("another login", "network 10.0.0.1");

    // The slow reader's readers hold two builds of it (the budget is full) and it asks again:
    // nothing was written, so it shares the newest, charged once.
    std::vector<BuiltExport> held{e.get(kMiB, &slow), e.get(kMiB, &slow)};
    held.push_back(e.get(kMiB, &slow));
    EXPECT_EQ(held[2].pieces, held[1].pieces);
    EXPECT_EQ(pool->inUse(), 2 * kMiB);

    // After a write the newest holds too little: another user makes a build of its own.
    ++e.writes;
    const BuiltExport others = e.get(kMiB, &other);
    ASSERT_TRUE(others.pieces);
    EXPECT_EQ(pool->inUse(), 3 * kMiB) << "each build counts once in the room, whoever reads it";

    // The slow reader shares that one (it holds the write), charged to its own share: 3 MiB
    // would pass it, so it waits for its readers and hears why.
    const BuiltExport refused = e.get(kMiB, &slow);
    EXPECT_TRUE(refused.busy);
    EXPECT_EQ(refused.error,
              "busy: exports still being sent to this caller hold 2 MiB of its 2.5 MiB; try again shortly");
    // A login of its client finds the client's share spent the same way; another user has room.
    ++e.writes;
    const BuiltExport refusedClient = e.get(kMiB, &sameClient);
    EXPECT_TRUE(refusedClient.busy);
    EXPECT_EQ(refusedClient.error,
              "busy: exports still being sent to this caller's client hold 2 MiB of its 2.5 MiB; try again shortly");
    const BuiltExport othersAgain = e.get(kMiB, &other);
    ASSERT_TRUE(othersAgain.pieces);
    EXPECT_NE(othersAgain.pieces, others.pieces);

    // What the slow reader's readers let go is given back; the builds others read stay counted.
    held.clear();
    EXPECT_EQ(e.get(kMiB, &slow).pieces, othersAgain.pieces) << "the slow reader shares the build holding every write";
    EXPECT_EQ(pool->inUse(), 2 * kMiB);
}

TEST(SharedExport, ABuildsChargeFollowsItsReadersNotItsMaker) {
    // The administrator makes a build after its change; a colleague on a slow link reads it long
    // after the administrator has. The administrator's own listings of every kind still have room.
    const auto pool = room();
    Exports store(pooled(std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline * 10)), pool);
    Exports nodes(pooled(0ms), pool);
    const SharePool::Holder admin{"administrator", true, "this machine"};
    const SharePool::Holder colleague = caller("colleague", "network 10.0.0.2");

    BuiltExport adminsRead = store.get(2 * kMiB, &admin);
    const BuiltExport colleaguesRead = store.get(2 * kMiB, &colleague);
    ASSERT_EQ(colleaguesRead.pieces, adminsRead.pieces);
    adminsRead = BuiltExport{};  // the administrator has read it

    // Its next change asks for a build of its own: its share holds nothing the colleague reads.
    ++store.writes;
    const BuiltExport again = store.get(2 * kMiB, &admin);
    ASSERT_TRUE(again.pieces) << again.error;
    EXPECT_NE(again.pieces, colleaguesRead.pieces);
    // Another listing never waits on this one's charge.
    for (int i = 0; i < 2; ++i) {
        ++nodes.writes;
        EXPECT_TRUE(nodes.get(2 * kMiB, &admin).pieces);
    }
}

TEST(SharedExport, TheRoomOfAllBuildsKeepsItsLastPartForTheAdministrator) {
    const auto pool = room();
    Exports e(pooled(0ms), pool);
    const SharePool::Holder a = caller("a", "network a"), b = caller("b", "network b"), c = caller("c", "network c");
    const SharePool::Holder d = caller("d", "network d");
    const SharePool::Holder admin{"administrator", true, "this machine"};
    std::vector<BuiltExport> held;
    for (const SharePool::Holder* who : {&a, &b, &c}) {
        ++e.writes;
        held.push_back(e.get(2 * kMiB, who));
        ASSERT_TRUE(held.back().pieces) << held.back().error;
    }
    ++e.writes;
    const BuiltExport refused = e.get(2 * kMiB, &d);
    EXPECT_TRUE(refused.busy);
    EXPECT_EQ(refused.error, "busy: listings still being sent hold all 6 MiB (the rest is kept for the administrator); "
                             "try again shortly");
    const BuiltExport admins = e.get(2 * kMiB, &admin);
    ASSERT_TRUE(admins.pieces) << admins.error;
    // Sharing it adds nothing to the room: it is never refused for room.
    EXPECT_EQ(e.get(2 * kMiB, &d).pieces, admins.pieces);
}

TEST(SharedExport, WhileHeldAsItIsEveryCallerGetsThatBuildAndNoneIsMade) {
    const auto pool = room();
    Exports e(pooled(0ms), pool);
    const SharePool::Holder a = caller("a", "network a");
    BuiltExport before = e.get(kMiB, &a);
    std::shared_ptr<void> hold = e.exports.holdAsItIs([] { return BuiltExport{}; });
    EXPECT_EQ(e.builds.load(), 1) << "the current build is kept, not made again";
    ++e.writes;  // what changes meanwhile is not stored yet
    EXPECT_EQ(e.get(kMiB, &a).pieces, before.pieces);
    EXPECT_EQ(e.builds.load(), 1);
    hold.reset();
    EXPECT_NE(e.get(kMiB, &a).pieces, before.pieces);
    EXPECT_EQ(e.builds.load(), 2);

    // None current: the hold makes one, and keeps it after its caller lets go.
    before = BuiltExport{};
    ++e.writes;
    hold = e.exports.holdAsItIs([] {
        auto pieces = std::make_shared<const std::deque<std::string>>(1, std::string("as stored"));
        return BuiltExport{pieces, 9, "", false};
    });
    ++e.writes;
    const BuiltExport kept = e.get(kMiB, &a);
    ASSERT_TRUE(kept.pieces);
    EXPECT_EQ(kept.pieces->front(), "as stored");
    EXPECT_EQ(e.builds.load(), 2);
}

TEST(SharedExport, ABuildWhoseLiveMembersDidNotChangeStaysFresh) {
    Exports e(pooled(0ms), room(), true);
    const SharePool::Holder a = caller("a"), b = caller("b");
    const BuiltExport first = e.get(a);
    std::this_thread::sleep_for(2ms);  // past a freshness of none
    EXPECT_EQ(e.get(b).pieces, first.pieces) << "no task fired, no value moved: shared however old";
    ++e.live;
    EXPECT_NE(e.get(b).pieces, first.pieces) << "a live member changed and the build is older than its freshness";
    EXPECT_EQ(e.builds.load(), 2);
}

TEST(SharedExport, ABusySourceIsSharedWhileNoPersonWroteAndItsBuildIsFresh) {
    const auto fresh = std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline * 10);
    Exports e(pooled(fresh), room());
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
