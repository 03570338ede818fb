// Exports share builds: a caller shares one a reader still holds while it is fresh and nothing
// was written since; the builds held count against a budget, a new one waits for room and is
// refused with the reason when its wait runs out.
#include "api/SharedExport.h"

#include "support/HangDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace tvq {
namespace {

using namespace std::chrono_literals;

struct Exports {
    std::atomic<std::uint64_t> writes{0};
    std::atomic<int> builds{0};
    SharedExport exports;

    explicit Exports(SharedExport::Limits limits) : exports(limits, [this] { return writes.load(); }) {}

    BuiltExport get(std::size_t bytes = 1000) {
        return exports.get([&] {
            ++builds;
            auto pieces = std::make_shared<const std::deque<std::string>>(1, std::string(bytes, 'x'));
            return BuiltExport{pieces, bytes, "", false};
        });
    }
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

}  // namespace
}  // namespace tvq
