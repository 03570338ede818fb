// The bound of the number of nodes by the descriptors and threads left, and the shared budget
// it is built on.
#include "core/NodeLimits.h"
#include "core/OpenDescriptors.h"
#include "core/ProcessBudget.h"
#include "core/ProcessThreads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <string>
#include <thread>

namespace tvq {
namespace {

// Room is the limit less the reserve less what is in use, divided by the share of one taker and
// rounded down: 1000 - 500 - 100 = 400, and 400 / 3 gives 133. With SIZE_MAX - 5 in use, adding
// the reserve of 10 would wrap to a small number and feign room, yet the answer must be 0. A share
// of 0 means no bound and gives SIZE_MAX.
TEST(ProcessBudget, RoomLeavesTheReserveAndNeverWraps) {
    const struct {
        ProcessBudget budget;
        std::size_t perTaker;
        std::size_t room;
    } cases[] = {
        {{100, 1000, 500}, 4, 100},      // 400 free
        {{100, 1000, 500}, 3, 133},
        {{496, 1000, 500}, 4, 1},        // exactly one fits
        {{497, 1000, 500}, 4, 0},
        {{600, 1000, 500}, 4, 0},        // the reserve is touched already
        {{0, 100, 500}, 4, 0},           // a limit below the reserve
        {{SIZE_MAX - 5, SIZE_MAX, 10}, 4, 0},
        {{50, SIZE_MAX, 10}, 0, SIZE_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.budget.roomFor(c.perTaker), c.room)
            << c.budget.inUse << " " << c.budget.limit << " " << c.budget.reserve << " " << c.perTaker;
}

// Small round figures, so that the expected texts can be worked out by hand. The reserves of 100
// and 10 are also spelled out in those texts and must change together with them.
NodeLimits small() {
    NodeLimits limits;
    limits.descriptorsPerNode = 4;
    limits.threadsPerNode = 1;
    limits.descriptorReserve = 100;
    limits.threadReserve = 10;
    return limits;
}

// All four arguments have the same type, so a swapped pair compiles; the order is descriptors in
// use and their limit, then threads in use and their limit.
NodeLimits::Usage usage(std::size_t open, std::size_t descriptorLimit, std::size_t threads, std::size_t threadLimit) {
    NodeLimits::Usage u;
    u.openDescriptors = open;
    u.descriptorLimit = descriptorLimit;
    u.threads = threads;
    u.threadLimit = threadLimit;
    return u;
}

// The expected rooms follow from the larger of what is open now and what the registered nodes may
// claim. With 220 nodes the claim is 220 * 4 = 880, above the 100 open, so (1000 - 100 - 880) / 4
// leaves 5. For a replace, the open count first drops by the share of the leaving nodes that hold
// something: with 25 of them, 900 - 25 * 4 = 800 and room for 25.
TEST(NodeLimits, RefusesPastTheDescriptorOrThreadBoundWithTheNumbers) {
    // The limit is part of these texts, so they suit only rows with a descriptor limit of 1000 or
    // a thread limit of 100. Descriptor rows raise the thread limit to keep that bound out of the
    // way.
    const std::string byDescriptors =
        " pass the descriptor bound (limit 1000 less 100 kept for the HTTP front, the database and the log; ";
    const std::string byThreads = " pass the thread bound (limit 100 less 10 kept for the service's own threads; ";
    const struct {
        std::size_t existing, adding, leaving, leavingHolding;
        NodeLimits::Usage now;
        std::string refusal;
    } cases[] = {
        {0, 1, 0, 0, usage(100, 1000, 20, 100), ""},
        {0, 200, 0, 0, usage(100, 1000, 20, 1000), ""}, // 100 + 800 = 900: just fits
        {0, 201, 0, 0, usage(100, 1000, 20, 1000),
         "too many nodes: 201 more beside 0" + byDescriptors + "100 open now, 4 per node): room for 200 more"},
        // every registered node keeps its share, connected or not
        {220, 5, 0, 0, usage(100, 1000, 20, 1000), ""},
        {220, 6, 0, 0, usage(100, 1000, 20, 1000),
         "too many nodes: 6 more beside 220" + byDescriptors + "100 open now, 4 per node): room for 5 more"},
        {0, 71, 0, 0, usage(100, 1000, 20, 100),
         "too many nodes: 71 more beside 0" + byThreads + "20 running now, 1 per node): room for 70 more"},
        // a replace gives back what the nodes it removes hold
        {220, 220, 220, 220, usage(900, 1000, 240, 1000), ""},
        {220, 221, 220, 220, usage(900, 1000, 240, 1000),
         "too many nodes: 221 more beside 0" + byDescriptors + "20 open now, 4 per node): room for 220 more"},
        // removed nodes that are failed or disconnected hold nothing of what is open now
        {220, 221, 220, 0, usage(120, 1000, 240, 1000),
         "too many nodes: 221 more beside 0" + byDescriptors + "120 open now, 4 per node): room for 195 more"},
        {220, 220, 220, 25, usage(900, 1000, 240, 1000),
         "too many nodes: 220 more beside 0" + byDescriptors + "800 open now, 4 per node): room for 25 more"},
        // nodes that exist are never refused: an update adds none
        {500, 0, 0, 0, usage(2000, 1000, 600, 100), ""},
        {0, 1000000, 0, 0, usage(100, SIZE_MAX, 20, SIZE_MAX), ""},
        {0, SIZE_MAX, 0, 0, usage(100, SIZE_MAX, 20, SIZE_MAX),
         "too many nodes: " + std::to_string(SIZE_MAX) + " more beside 0" +
             " pass the descriptor bound (limit none less 100 kept for the HTTP front, the database and the log; "
             "100 open now, 4 per node): room for " + std::to_string((SIZE_MAX - 200) / 4) + " more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(small().refusal(c.existing, c.adding, c.now, c.leaving, c.leavingHolding), c.refusal)
            << c.existing << " + " << c.adding << " - " << c.leaving;
}

TEST(NodeLimits, ReadsThisProcess) {
    const NodeLimits::Usage now = NodeLimits::Usage::current();
    EXPECT_GT(now.openDescriptors, 0u);
    EXPECT_EQ(now.descriptorLimit, descriptorLimit());
    EXPECT_GE(now.threads, 1u);
    EXPECT_GE(now.threadLimit, now.threads);
    EXPECT_EQ(NodeLimits().refusal(0, 1, now), "");

    // The promise holds the extra thread alive while it is counted. The checks in between are
    // EXPECTs, so a failure still reaches set_value and join; leaving early would destroy a
    // joinable thread and end the process.
    std::promise<void> counted;
    std::thread waiting([ended = counted.get_future()] { ended.wait(); });
    // Exact only while no other thread of the process starts or ends between the two counts.
    EXPECT_EQ(threadCount(), now.threads + 1);
    counted.set_value();
    waiting.join();
}

} // namespace
} // namespace tvq
