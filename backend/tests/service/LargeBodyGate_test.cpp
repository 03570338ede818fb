// A worker waiting for room in the large-body budget gives its place back for the wait, and the
// room it found is its own even while it takes its place again.

#include "service/front/LargeBodyGate.h"

#include "core/WorkerPlace.h"
#include "support/HangDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

namespace tvq {
namespace {

using namespace std::chrono_literals;

// A worker's place whose retake waits until the test lets it go on.
class HeldBackPlace : public WorkerPlace {
public:
    bool release() override {
        ++released;
        return true;
    }
    void retake() override {
        retaking.set_value();
        goOn.wait();
        ++retaken;
    }
    std::atomic<int> released{0};
    std::atomic<int> retaken{0};
    std::promise<void> retaking;
    std::shared_future<void> goOn;
};

TEST(LargeBodyGate, AWaitGivesThePlaceBackAndKeepsTheRoomItFound) {
    LargeBodyGate gate(LargeBodyGate::Limits{LargeBodyGate::kLargestBody, std::chrono::milliseconds(test::kHangDeadline)});
    std::string refusal;
    auto holder = gate.enter(LargeBodyGate::kLargestBody, refusal);
    ASSERT_TRUE(holder) << refusal;

    HeldBackPlace place;
    std::promise<void> goOn;
    place.goOn = goOn.get_future().share();
    auto waiter = std::async(std::launch::async, [&] {
        const WorkerPlace::Scope onAWorker(place);
        std::string why;
        LargeBodyGate::Pass pass = gate.enter(LargeBodyGate::kLargestBody, why);
        return pass ? std::string("entered") : why;
    });
    for (auto until = std::chrono::steady_clock::now() + test::kHangDeadline;
         gate.waiting() == 0 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(gate.waiting(), 1u);
    EXPECT_EQ(place.released, 1) << "the place goes back for the wait";

    holder = LargeBodyGate::Pass(); // room for the waiter
    ASSERT_EQ(place.retaking.get_future().wait_for(test::kHangDeadline), std::future_status::ready);
    // While the waiter takes its place again, the room is already its own.
    EXPECT_EQ(gate.bytesHeld(), LargeBodyGate::kLargestBody);
    goOn.set_value();
    ASSERT_EQ(waiter.wait_for(test::kHangDeadline), std::future_status::ready);
    EXPECT_EQ(waiter.get(), "entered");
    EXPECT_EQ(place.retaken, 1);
}

} // namespace
} // namespace tvq
