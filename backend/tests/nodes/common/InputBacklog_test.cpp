/*
 * Marks threads as behind by how much their last receive took, with kBehindAt as the first value
 * that counts.
 */
#include "nodes/common/InputBacklog.h"

#include <gtest/gtest.h>

#include <thread>

using tvq::nodes::InputBacklog;

TEST(InputBacklog, EachThreadCarriesItsOwnMarkFromItsLastReceive) {
    EXPECT_FALSE(InputBacklog::callerIsBehind()) << "a thread that never marked";
    struct Case {
        int taken;
        bool behind;
    };
    // The final 1 follows a 16 and must clear the mark: only the latest receive counts.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{InputBacklog::kBehindAt - 1, false},
                         Case{InputBacklog::kBehindAt, true}, Case{16, true}, Case{1, false}}) {
        InputBacklog::markAfterReceive(c.taken);
        EXPECT_EQ(InputBacklog::callerIsBehind(), c.behind) << c.taken << " taken";
    }
    InputBacklog::markAfterReceive(InputBacklog::kBehindAt);
    // Starts as true so that the false below can only come from the other thread.
    bool otherBehind = true;
    std::thread([&] { otherBehind = InputBacklog::callerIsBehind(); }).join();
    EXPECT_FALSE(otherBehind);
    EXPECT_TRUE(InputBacklog::callerIsBehind());
}
