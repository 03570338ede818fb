/*
 * Checks how long a failed lookup is remembered, for which paths and with what reason. A failure
 * is held either for one path or for the whole device, and recall() returns its text with the age
 * added, or nothing. The time is passed in with each call, so the tests move the clock by adding
 * to a fixed point and never sleep.
 */
#include "nodes/console/EmberLookupMemory.h"

#include <gtest/gtest.h>

#include <string>

using tvq::nodes::EmberLookupMemory;
using namespace std::chrono_literals;

namespace {
const EmberLookupMemory::Clock::time_point t0{};
}

TEST(EmberLookupMemory, RemembersForAWhileWithTheReason) {
    struct Case {
        const char* what;
        bool device; // a failure of the device, else of the path
        // For a path failure the path remembered is "/a/b", whatever is asked here.
        std::string asked;
        std::chrono::seconds later;
        std::string told; // "" for nothing remembered
    };
    const Case cases[] = {
        {"the path, at once", false, "/a/b", 0s, "no entry (remembered from a lookup 0 s ago)"},
        {"the path, a little later", false, "/a/b", 59s, "no entry (remembered from a lookup 59 s ago)"},
        {"the path, after the hold", false, "/a/b", 60s, ""},
        {"another path", false, "/a/c", 1s, ""},
        {"the device, any path", true, "/x", 12s, "no entry (remembered from a lookup 12 s ago)"},
        {"the device, after the hold", true, "/x", 61s, ""},
    };
    // The rows at 59 s and 60 s rest on this value: the hold ends exactly at 60 s, not after it.
    EXPECT_EQ(EmberLookupMemory::kHoldFor, 60s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmberLookupMemory memory;
        if (c.device) memory.rememberDeviceFailure("no entry", t0);
        else memory.rememberMissing("/a/b", "no entry", t0);
        EXPECT_EQ(memory.recall(c.asked, t0 + c.later).value_or(""), c.told);
    }
}

TEST(EmberLookupMemory, ForgetsEverythingWhenTheTreeMayHaveChanged) {
    EmberLookupMemory memory;
    memory.rememberMissing("/a", "gone", t0);
    memory.rememberDeviceFailure("silent", t0);
    memory.forget();
    // "/a" was held in both ways and "/b" only through the device failure, so both kinds must be
    // gone for these to pass.
    EXPECT_FALSE(memory.recall("/a", t0));
    EXPECT_FALSE(memory.recall("/b", t0));
    EXPECT_EQ(memory.pathsRemembered(), 0u);
}

// A client firing at ever new paths costs bounded memory: the oldest are let go.
TEST(EmberLookupMemory, AFloodOfPathsKeepsTheNewestWithinTheBound) {
    EmberLookupMemory memory(60s, 100);
    // Every entry has the same time, so none expires and only the bound of 100 can remove any.
    for (int i = 0; i < 100000; ++i) memory.rememberMissing("/p" + std::to_string(i), "gone", t0);
    EXPECT_EQ(memory.pathsRemembered(), 100u);
    EXPECT_FALSE(memory.recall("/p0", t0));
    EXPECT_TRUE(memory.recall("/p99999", t0));
    // The newest 100 of 0 to 99999 are 99900 to 99999: this is the oldest one kept, and 99899 the
    // last one let go.
    EXPECT_TRUE(memory.recall("/p99900", t0));
    EXPECT_FALSE(memory.recall("/p99899", t0));
    EXPECT_EQ(EmberLookupMemory::kMaxPaths, 1000u);
}
