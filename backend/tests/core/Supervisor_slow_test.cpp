#include "core/NodeManager.h"

#include "support/FakeNode.h"
#include "support/LogCapture.h"
#include "support/TrackedThreads.h"

#include <gtest/gtest.h>

#include <future>

namespace tvq {
namespace {

using namespace std::chrono_literals;

// With the service's own time scale: a retry one second after the failure, and a stop
// that gives up on a hanging retry after its eight seconds.
TEST(SupervisorSlowTest, StopGivesUpOnAHangingRetryAfterItsBound) {
    test::LogCapture log;
    test::FakeNodeKinds fakes;
    test::TrackedThreads threads;
    fakes.setDefaultOutcome("fake", Failed);
    NodeManager::Tuning tuning; // service defaults
    tuning.startThread = threads.starter();
    auto manager = std::make_unique<NodeManager>(log.logger(), fakes.kinds(), tuning);
    manager->setRetrySeconds(1);

    ASSERT_TRUE(manager->addNode("n1", "fake", "", "127.0.0.1", 1, "", ""));
    auto node = fakes.node("n1");
    ASSERT_TRUE(node->waitForConnects(1));
    ASSERT_TRUE(node->waitForState(Failed));
    node->holdConnects();
    ASSERT_TRUE(node->waitForHeldConnect(10s)); // the retry, about a second later

    auto stopped = std::async(std::launch::async, [&] { manager->stopSupervisor(); });
    EXPECT_EQ(stopped.wait_for(1s), std::future_status::timeout) << "the stop waits for the running retry";
    EXPECT_EQ(stopped.wait_for(20s), std::future_status::ready) << "but not without bound";
    EXPECT_TRUE(node->waitForHeldConnect(0ms));

    node->releaseConnects();
    manager.reset();
    EXPECT_TRUE(threads.waitAll());
}

} // namespace
} // namespace tvq
