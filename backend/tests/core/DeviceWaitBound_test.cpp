#include "core/DeviceWaitBound.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tvq;

TEST(DeviceWaitBound, TakesThreeEighthsOfTheWorkersAtLeastOne) {
    EXPECT_EQ(DeviceWaitBound::sizeFor(16), 6u);
    EXPECT_EQ(DeviceWaitBound::sizeFor(32), 12u);
    EXPECT_EQ(DeviceWaitBound::sizeFor(4), 1u);
    EXPECT_EQ(DeviceWaitBound::sizeFor(0), 1u);
    EXPECT_EQ(DeviceWaitBound().size(), 6u);
}

// Past its size a caller is refused at once with the numbers; a pass given back (or handed on)
// makes room again.
TEST(DeviceWaitBound, RefusesPastItsSizeAndTakesCallersAgainWhenOneEnds) {
    DeviceWaitBound bound(2);
    std::string refusal;
    std::vector<DeviceWaitBound::Pass> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(bound.enter(refusal));
        EXPECT_TRUE(held.back());
        EXPECT_EQ(refusal, "");
    }
    const DeviceWaitBound::Pass refused = bound.enter(refusal);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refusal, "busy: 2 requests wait on devices already (at most 2 at once); try again shortly");
    EXPECT_EQ(bound.waiting(), 2u);

    DeviceWaitBound::Pass moved = std::move(held.back());
    held.pop_back();
    EXPECT_EQ(bound.waiting(), 2u);
    moved = DeviceWaitBound::Pass();
    EXPECT_EQ(bound.waiting(), 1u);
    EXPECT_TRUE(bound.enter(refusal));
    EXPECT_EQ(refusal, "");
}
