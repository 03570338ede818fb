// Start-up and stop of a registry holding thousands of nodes: connects run a bounded
// number at a time, a thread that cannot start fails the node instead of the process,
// and the stop skips connects still waiting.
#include "core/NodeManager.h"
#include "core/StubNode.h"

#include "support/FakeNode.h"
#include "support/LogCapture.h"
#include "support/TrackedThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace tvq {
namespace {

using namespace std::chrono_literals;
using test::FakeNodeKinds;
using test::LogCapture;
using test::TrackedThreads;

// Counts the connects running at the same time across every node built from it.
struct Concurrency {
    std::atomic<int> now{0};
    std::atomic<int> peak{0};
    // Counts finished connects, as it is raised after the sleep; those still under way show in
    // now.
    std::atomic<int> connects{0};
    std::atomic<int> disconnects{0};
};

// A node whose connect takes a little while, as a real device's handshake does.
class SlowNode : public StubNode {
public:
    SlowNode(std::string id, Poco::Logger* logger, std::shared_ptr<Concurrency> counts)
        : StubNode(std::move(id), "", "127.0.0.1", 4000, "", logger), counts_(std::move(counts)) {}
    std::string type() const override { return "slow"; }
    std::string displayName() const override { return "Slow"; }
    NodeTransport transport() const override { return Udp; }
    bool connect() override {
        const int running = ++counts_->now;
        int peak = counts_->peak.load();
        // Raises the peak without a lock. A failed exchange loads the current peak into the local,
        // so the loop ends once the stored value is at least as high: with 5 running and a peak of
        // 3, another thread storing 6 first ends it with 6 kept.
        while (running > peak && !counts_->peak.compare_exchange_weak(peak, running)) {
        }
        setState(Connecting);
        std::this_thread::sleep_for(1ms);
        ++counts_->connects;
        --counts_->now;
        setState(Connected);
        return true;
    }
    void disconnect() override {
        ++counts_->disconnects;
        setState(Disconnected);
    }

private:
    std::shared_ptr<Concurrency> counts_;
};

// The factory holds its own reference to the counters and passes it to each node, so they outlive
// whichever of test and nodes ends first.
NodeManager::Kinds slowKinds(const std::shared_ptr<Concurrency>& counts) {
    NodeManager::Kinds kinds;
    kinds.create = [counts](const std::string& type, std::string id, const std::string&, const std::string&,
                            uint16_t, const std::string&, Poco::Logger* logger) -> NodeManager::NodePtr {
        if (type != "slow") return nullptr;
        return std::make_shared<SlowNode>(std::move(id), logger, counts);
    };
    return kinds;
}

class NodeManagerStartupTest : public ::testing::Test {
protected:
    // The manager goes first, since its tasks run on the tracked threads; only then can waiting
    // for them come to an end.
    ~NodeManagerStartupTest() override {
        manager.reset();
        EXPECT_TRUE(threads.waitAll()) << "node task threads still running";
    }

    // Every manager here gets its threads from the fixture's TrackedThreads, which is how a test
    // can count starts, make them fail or wait for the threads to end.
    NodeManager::Tuning tuning(std::size_t maxConcurrent) const {
        NodeManager::Tuning t;
        t.retryUnit = 10ms;
        t.stopWait = 2s;
        t.startThread = threads.starter();
        t.maxConcurrent = maxConcurrent;
        return t;
    }

    LogCapture log;
    TrackedThreads threads;
    // Declared last so that it would also be destroyed before the log and the threads it uses.
    std::unique_ptr<NodeManager> manager;
};

TEST_F(NodeManagerStartupTest, ThousandsOfNodesConnectAFewAtATime) {
    auto counts = std::make_shared<Concurrency>();
    manager = std::make_unique<NodeManager>(log.logger(), slowKinds(counts), tuning(8));
    constexpr int kNodes = 2000;
    for (int i = 0; i < kNodes; ++i)
        ASSERT_TRUE(manager->addNode("n" + std::to_string(i), "slow", "", "127.0.0.1", 4000, "", ""));

    // Far fewer threads than nodes were ever started.
    for (int i = 0; i < 2000 && counts->connects.load() < kNodes; ++i) std::this_thread::sleep_for(10ms);
    // The wait above gives up after 2000 * 10 ms, about 20 seconds. At 1 ms a connect and eight at
    // a time, 2000 connects need at least 250 ms.
    EXPECT_EQ(counts->connects.load(), kNodes);
    EXPECT_LE(counts->peak.load(), 8);
    EXPECT_GE(counts->peak.load(), 1);
    EXPECT_LT(threads.started(), static_cast<std::size_t>(kNodes));

    manager->disconnectAll();
    EXPECT_EQ(counts->disconnects.load(), kNodes);
    EXPECT_TRUE(manager->nodeIds().empty());
}

TEST_F(NodeManagerStartupTest, TheStopSkipsConnectsStillWaiting) {
    auto counts = std::make_shared<Concurrency>();
    manager = std::make_unique<NodeManager>(log.logger(), slowKinds(counts), tuning(2));
    constexpr int kNodes = 3000;
    for (int i = 0; i < kNodes; ++i)
        ASSERT_TRUE(manager->addNode("n" + std::to_string(i), "slow", "", "127.0.0.1", 4000, "", ""));

    // The stop runs on a thread of its own so that the test can put a time limit on it.
    auto stopped = std::async(std::launch::async, [&] { manager->disconnectAll(); });
    ASSERT_EQ(stopped.wait_for(30s), std::future_status::ready);
    // Every node was disconnected, and the queued connects were not worked through first.
    EXPECT_EQ(counts->disconnects.load(), kNodes);
    // Two at a time, 3000 connects of 1 ms need at least 1.5 seconds, so the stop is expected to
    // find many still queued.
    EXPECT_LT(counts->connects.load(), kNodes);
    EXPECT_LE(counts->peak.load(), 2);
}

TEST_F(NodeManagerStartupTest, AConnectThatGetsNoThreadFailsTheNodeAndIsRetried) {
    FakeNodeKinds fakes;
    manager = std::make_unique<NodeManager>(log.logger(), fakes.kinds(), tuning(4));
    manager->setRetrySeconds(1);

    // Must come before addNode, whose connect is the start meant to fail.
    threads.failNextStarts(1);
    ASSERT_TRUE(manager->addNode("n1", "fake", "", "127.0.0.1", 4000, "", ""));
    auto node = fakes.node("n1");
    ASSERT_TRUE(node);
    EXPECT_TRUE(log.waitFor("Node fake (n1) failed: connect could not start"));
    // The supervisor's retry brings it up once threads start again.
    EXPECT_TRUE(node->waitForState(Connected));
    // The start that failed never reached connect(), so the retry is the only call counted.
    EXPECT_EQ(node->connectCount(), 1);
}

TEST_F(NodeManagerStartupTest, ADisconnectThatGetsNoThreadRunsOnTheCaller) {
    FakeNodeKinds fakes;
    manager = std::make_unique<NodeManager>(log.logger(), fakes.kinds(), tuning(4));
    ASSERT_TRUE(manager->addNode("n1", "fake", "", "127.0.0.1", 4000, "", ""));
    auto node = fakes.node("n1");
    ASSERT_TRUE(node->waitForState(Connected));
    // Waits until the connect's thread is gone, so that the failure armed next hits the start for
    // the disconnect.
    ASSERT_TRUE(threads.waitAll());

    threads.failNextStarts(1);
    ASSERT_TRUE(manager->removeNode("n1"));
    // Read without waiting: a disconnect run on the caller is over when removeNode returns.
    EXPECT_EQ(node->disconnectCount(), 1);
    EXPECT_TRUE(log.contains("no thread could start"));
}

} // namespace
} // namespace tvq
