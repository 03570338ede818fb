#include "core/DeviceExchanges.h"
#include "core/DeviceWaitBound.h"
#include "support/HangDeadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace tvq;

namespace {

using namespace std::chrono_literals;

struct Entry {
    bool passed = false;
    std::string refusal;
};

std::future<Entry> enterAsync(DeviceWaitBound& bound) {
    return std::async(std::launch::async, [&bound] {
        Entry entry;
        entry.passed = static_cast<bool>(bound.enter(entry.refusal));
        return entry;
    });
}

// Waits for a state other threads bring about; false only on a hang.
template <class Reached>
bool waitUntil(Reached reached) {
    const auto until = std::chrono::steady_clock::now() + test::kHangDeadline;
    while (!reached()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

DeviceWaitBound::Limits limits(std::size_t atOnce, std::size_t waiting, std::chrono::milliseconds maxWait) {
    DeviceWaitBound::Limits l;
    l.atOnce = atOnce;
    l.waiting = waiting;
    l.maxWait = maxWait;
    return l;
}

} // namespace

TEST(DeviceWaitBound, TakesThreeEighthsOfTheWorkersAndAQuarterMoreWaiting) {
    const struct {
        int workers;
        std::size_t atOnce, waiting;
    } cases[] = {{16, 6, 4}, {32, 12, 8}, {4, 1, 1}, {0, 1, 1}};
    for (const auto& c : cases) {
        const auto l = DeviceWaitBound::limitsFor(c.workers);
        EXPECT_EQ(l.atOnce, c.atOnce) << c.workers;
        EXPECT_EQ(l.waiting, c.waiting) << c.workers;
    }
    EXPECT_EQ(DeviceWaitBound().limits().atOnce, 6u);
}

// Past its size a caller waits for a turn, first come first served, and gets it when a worker
// is done; past the waiting places one is refused at once with the numbers.
TEST(DeviceWaitBound, ABurstWaitsForATurnAndOnlyCallersPastTheWaitingPlacesAreRefused) {
    DeviceWaitBound bound(limits(2, 1, test::kHangDeadline));
    std::string refusal;
    std::vector<DeviceWaitBound::Pass> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(bound.enter(refusal));
        ASSERT_TRUE(held.back());
        EXPECT_EQ(refusal, "");
    }
    auto waiter = enterAsync(bound);
    ASSERT_TRUE(waitUntil([&] { return bound.waiting() == 1; }));
    EXPECT_FALSE(bound.enter(refusal));
    EXPECT_EQ(refusal, "busy: 2 requests wait on devices (at most 2 at once) and 1 wait for their turn; try again shortly");

    DeviceWaitBound::Pass moved = std::move(held.back()); // handing a pass on keeps the place
    held.pop_back();
    EXPECT_EQ(bound.working(), 2u);
    moved = DeviceWaitBound::Pass();
    const Entry entry = waiter.get();
    EXPECT_TRUE(entry.passed);
    EXPECT_EQ(entry.refusal, "");
    EXPECT_EQ(bound.working(), 1u); // the waiter's pass went with its thread
}

TEST(DeviceWaitBound, AWaitThatRunsOutIsRefused) {
    DeviceWaitBound bound(limits(1, 1, 1ms));
    std::string refusal;
    const auto held = bound.enter(refusal);
    ASSERT_TRUE(held);
    EXPECT_FALSE(bound.enter(refusal));
    EXPECT_EQ(refusal, "busy: no turn to wait on a device within 0 s (1 at once); try again shortly");
}

// The service's stop ends a wait for a turn at once, and later callers are refused.
TEST(DeviceWaitBound, TheStopEndsAWaitForATurn) {
    DeviceWaitBound bound(limits(1, 1, test::kHangDeadline));
    std::string refusal;
    auto held = bound.enter(refusal);
    ASSERT_TRUE(held);
    auto waiter = enterAsync(bound);
    ASSERT_TRUE(waitUntil([&] { return bound.waiting() == 1; }));
    DeviceExchanges::process().stopAll();
    const Entry entry = waiter.get();
    EXPECT_FALSE(entry.passed);
    EXPECT_EQ(entry.refusal, DeviceExchanges::stoppingText());
    held = DeviceWaitBound::Pass();
    EXPECT_FALSE(bound.enter(refusal));
    EXPECT_EQ(refusal, DeviceExchanges::stoppingText());
    DeviceExchanges::process().resume();
    EXPECT_TRUE(bound.enter(refusal));
}
