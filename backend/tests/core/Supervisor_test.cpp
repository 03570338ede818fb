/*
 * Drives a NodeManager whose supervisor reports state changes, retries failed nodes and stops
 * within a bound. Fake nodes let a test choose how a connect ends, hold it halfway and count the
 * calls, while Reports collects what the state listener is told. The work runs on other threads,
 * so the tests wait for a report, a log line or a count instead of looking at once. That something
 * did not happen is shown by a marker node whose report comes later, or by a short sleep. The
 * fixture takes the manager down before it waits for the tracked threads.
 */
#include "core/NodeManager.h"

#include "support/FakeNode.h"
#include "support/LogCapture.h"
#include "support/TrackedThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

namespace tvq {
namespace {

using namespace std::chrono_literals;
using test::FakeNode;
using test::FakeNodeKinds;
using test::LogCapture;
using test::TrackedThreads;

// Collects the state reports of the supervisor.
class Reports {
public:
    // The returned function holds a plain pointer to this object, so the Reports must outlive
    // every manager it is given to.
    NodeManager::StateListener listener() {
        return [this](const std::string& id, NodeState state) {
            {
                // The lock ends before the notification, so a woken waiter does not run straight
                // into a held mutex.
                std::lock_guard<std::mutex> lock(mutex_);
                reports_.emplace_back(id, state);
            }
            changed_.notify_all();
        };
    }
    // Hands out a copy made under the lock, in order of arrival, since further reports may come in
    // while the caller looks at it.
    std::vector<NodeState> of(const std::string& id) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<NodeState> states;
        for (const auto& [who, state] : reports_)
            if (who == id) states.push_back(state);
        return states;
    }
    // Looks only at the newest report of the id. After Failed and then Connected, waiting for
    // Failed runs into the timeout, so a state that is passed through quickly can be missed.
    // Reports of other ids are skipped, and an id without a report keeps waiting.
    bool waitForLast(const std::string& id, NodeState state, std::chrono::milliseconds timeout = 5s) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            for (auto it = reports_.rbegin(); it != reports_.rend(); ++it)
                if (it->first == id) return it->second == state;
            return false;
        });
    }

private:
    // Mutable because the const readers must lock and wait too.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::pair<std::string, NodeState>> reports_;
};

// Only neighbours are compared: Failed, Connected, Failed is fine, Failed, Failed is not. Lists of
// no or one state pass, as the loop starts at 1.
void expectNoRepeats(const std::vector<NodeState>& states) {
    for (std::size_t i = 1; i < states.size(); ++i) EXPECT_NE(states[i], states[i - 1]) << "report " << i;
}

class SupervisorTest : public ::testing::Test {
protected:
    // This body runs before any member is destroyed, so threads that outlive the manager still
    // find the log, the fakes and the reports while they are waited for.
    ~SupervisorTest() override {
        manager.reset();
        EXPECT_TRUE(threads.waitAll()) << "connect, disconnect or retry threads still running";
    }

    // One "second" of the retry period lasts 10 ms here, and the stop waits at most 300 ms.
    NodeManager::Tuning fastTuning() const {
        NodeManager::Tuning tuning;
        tuning.retryUnit = 10ms;
        tuning.stopWait = 300ms;
        tuning.startThread = threads.starter();
        return tuning;
    }

    void build() { build(fastTuning()); }
    void build(NodeManager::Tuning tuning) {
        manager = std::make_unique<NodeManager>(log.logger(), fakes.kinds(), std::move(tuning));
        // Set before a test can add a node, so that the first state of a node is not lost.
        manager->setStateListener(reports.listener());
    }

    // Adds a node and waits until its first connect has ended in `state`.
    std::shared_ptr<FakeNode> addSettled(const std::string& id, NodeState state) {
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // the node, hence EXPECT here.
        EXPECT_TRUE(manager->addNode(id, "fake", "", "127.0.0.1", 4000, "", ""));
        auto node = fakes.node(id);
        EXPECT_TRUE(node->waitForConnects(1));
        EXPECT_TRUE(reports.waitForLast(id, state));
        return node;
    }

    LogCapture log;
    FakeNodeKinds fakes;
    TrackedThreads threads;
    Reports reports;
    std::unique_ptr<NodeManager> manager;
};

TEST_F(SupervisorTest, DefaultsAreThoseOfTheService) {
    NodeManager::Tuning tuning;
    EXPECT_EQ(tuning.retryUnit, 1s);
    EXPECT_EQ(tuning.stopWait, 8s);
    // A manager of its own, on which setRetrySeconds is never called, shows the period it starts
    // with.
    NodeManager registry(log.logger(), fakes.kinds(), fastTuning());
    EXPECT_EQ(registry.retrySeconds(), 30);
}

TEST_F(SupervisorTest, RetryPeriodIsClampedOrSwitchedOff) {
    build();
    // Values below 0 become 0, which switches the retries off, and values above 3600 become 3600.
    // Both sides of the upper edge are covered: 3600 stays, 3601 is cut.
    const std::pair<int32_t, int32_t> cases[] = {{-5, 0}, {0, 0}, {1, 1}, {30, 30}, {3600, 3600}, {3601, 3600},
                                                 {5000, 3600}, {INT32_MAX, 3600}, {INT32_MIN, 0}};
    for (const auto& [given, kept] : cases) {
        manager->setRetrySeconds(given);
        EXPECT_EQ(manager->retrySeconds(), kept) << given;
    }
}

TEST_F(SupervisorTest, EachRealChangeIsReportedOnce) {
    build();
    auto a = addSettled("a", Connected);
    auto b = addSettled("b", Connected);
    const auto before = reports.of("a");
    expectNoRepeats(before);
    EXPECT_LE(before.size(), 2u); // connecting may be folded into connected

    // Marks every node dirty without a change; b's later report proves the pass happened.
    // (An hour of test time: b is not retried while the test looks.)
    manager->setRetrySeconds(3600);
    b->forceState(Failed);
    ASSERT_TRUE(reports.waitForLast("b", Failed));
    EXPECT_EQ(reports.of("a"), before);

    a->forceState(Failed);
    a->forceState(Failed); // no change: the node does not even call back
    ASSERT_TRUE(reports.waitForLast("a", Failed));
    a->forceState(Connected);
    ASSERT_TRUE(reports.waitForLast("a", Connected));
    expectNoRepeats(reports.of("a"));
}

// A node that never changes state by itself.
class IdleNode : public StubNode {
public:
    using StubNode::StubNode;
    std::string type() const override { return "idle"; }
    std::string displayName() const override { return "Idle"; }
    NodeTransport transport() const override { return Tcp; }
    // Claims success but leaves the state alone, so the supervisor finds the node in the state it
    // was created with.
    bool connect() override { return true; }
};

TEST_F(SupervisorTest, TheFirstStateSeenIsReportedEvenWhenDisconnected) {
    NodeManager::Kinds kinds;
    kinds.create = [](const std::string& type, std::string id, const std::string& name, const std::string& host,
                      uint16_t port, const std::string& password, Poco::Logger* logger) -> NodeManager::NodePtr {
        if (type != "idle") return nullptr;
        return std::make_shared<IdleNode>(std::move(id), name, host, port, password, logger);
    };
    NodeManager registry(log.logger(), kinds, fastTuning());
    registry.setStateListener(reports.listener());
    ASSERT_TRUE(registry.addNode("quiet", "idle", "", "", 0, "", ""));
    // Setting the period marks every node dirty, so a pass looks at this node although it never
    // signals a change.
    registry.setRetrySeconds(2);
    EXPECT_TRUE(reports.waitForLast("quiet", Disconnected));
    EXPECT_EQ(reports.of("quiet"), std::vector<NodeState>{Disconnected});
}

TEST_F(SupervisorTest, AThrowingStateListenerIsLoggedAndNotAskedAgain) {
    build();
    manager->setRetrySeconds(0);
    // Atomic because the listener runs on another thread than the test.
    std::atomic<int> calls{0};
    manager->setStateListener([&](const std::string&, NodeState state) {
        ++calls;
        if (state == Connected) throw std::runtime_error("browser gone");
    });
    ASSERT_TRUE(manager->addNode("a", "fake", "", "", 0, "", ""));
    ASSERT_TRUE(log.waitFor("node state listener failed: browser gone"));
    EXPECT_EQ(log.count("node state listener failed: browser gone", Poco::Message::PRIO_WARNING), 1u);
    // The number is not fixed, since connecting may or may not be reported by itself. What counts
    // is that it no longer grows once the listener has been replaced.
    const int seen = calls.load();
    // A later change still gets through: the supervisor lives on.
    manager->setStateListener(reports.listener());
    fakes.node("a")->forceState(Failed);
    EXPECT_TRUE(reports.waitForLast("a", Failed));
    EXPECT_EQ(calls.load(), seen);
}

TEST_F(SupervisorTest, AFailedNodeIsRetriedUntilItConnects) {
    build();
    // With the retries off, the node stays at its one failed connect until the test switches them
    // on.
    manager->setRetrySeconds(0);
    fakes.setDefaultOutcome("fake", Failed);
    auto node = addSettled("n1", Failed);
    manager->setRetrySeconds(1);
    // The first connect and two retries.
    ASSERT_TRUE(node->waitForConnects(3));
    EXPECT_FALSE(log.contains("connected on a retry"));
    // The first connect and the retries log for their node: the app shows why it failed.
    const auto subjects = node->connectSubjects();
    for (std::size_t i = 0; i < subjects.size(); ++i) EXPECT_EQ(subjects[i], "n1") << "connect " << i;

    node->setDefaultOutcome(Connected);
    ASSERT_TRUE(log.waitFor("Node 'n1' (fake, 127.0.0.1:4000) connected on a retry"));
    EXPECT_EQ(log.count("connected on a retry", Poco::Message::PRIO_INFORMATION), 1u);
    EXPECT_EQ(node->state(), Connected);
    // The entry is gone: a marker node's report proves later passes ran without a retry.
    const int connects = node->connectCount();
    // The outcome set on n1 does not reach a new node; the marker would take the kind's default,
    // which is still Failed.
    fakes.setDefaultOutcome("fake", Connected);
    addSettled("marker", Connected);
    // Ten retry periods of 10 ms, enough for a stray retry to show in the count.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(node->connectCount(), connects);
}

TEST_F(SupervisorTest, RetriesOffLeaveFailedNodesAloneUntilSwitchedOnAgain) {
    build();
    manager->setRetrySeconds(3600); // the entry waits an hour of test time (36 s)
    fakes.setDefaultOutcome("fake", Failed);
    auto node = addSettled("n1", Failed);
    manager->setRetrySeconds(0); // drops the waiting entry
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(node->connectCount(), 1);

    // A new entry with the short period, without any new state change of the node.
    manager->setRetrySeconds(1);
    // Nothing has touched the node's state since its failure, so a second connect can only be a
    // retry.
    EXPECT_TRUE(node->waitForConnects(2));
}

TEST_F(SupervisorTest, ANodeRemovedDuringItsRetryIsDisconnectedAgainAndNotRetried) {
    build();
    manager->setRetrySeconds(1);
    fakes.setDefaultOutcome("fake", Failed);
    auto node = addSettled("n1", Failed);
    // Connects hang from here until they are released, which puts the removal in the middle of a
    // retry.
    node->holdConnects();
    ASSERT_TRUE(node->waitForHeldConnect()); // a retry is running

    ASSERT_TRUE(manager->removeNode("n1"));
    // This disconnect comes while the connect still hangs. The connect could bring the node up
    // again afterwards, which is why a second disconnect has to follow.
    ASSERT_TRUE(node->waitForDisconnects(1));
    node->releaseConnects();
    EXPECT_TRUE(node->waitForDisconnects(2)); // once the retry has completed
    const int connects = node->connectCount();
    // The marker fails as well and goes on being retried, so the supervisor is at work during the
    // sleep while the count of n1 must stand still.
    addSettled("marker", Failed);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(node->connectCount(), connects);
}

TEST_F(SupervisorTest, StopWaitsForAHangingRetryOnlyUpToItsBound) {
    build();
    manager->setRetrySeconds(1);
    fakes.setDefaultOutcome("fake", Failed);
    auto node = addSettled("n1", Failed);
    node->holdConnects();
    ASSERT_TRUE(node->waitForHeldConnect());

    // The connect is held, so this call can return only by running out its 300 ms.
    manager->stopSupervisor();
    EXPECT_TRUE(node->waitForHeldConnect(0ms)) << "the stop returned while the retry still hangs";
    // A second stop has to return too, with the same retry still hanging.
    manager->stopSupervisor();
    node->releaseConnects();
    EXPECT_TRUE(node->waitForConnects(2));
    manager.reset(); // a retry finishing after the registry is gone does nothing
}

TEST_F(SupervisorTest, StopReturnsAtOnceWhenNoRetryRuns) {
    NodeManager::Tuning tuning = fastTuning();
    // With the short bound of 300 ms a needless wait would go unnoticed; with 60 s it would break
    // the 5 s limit below.
    tuning.stopWait = 60s;
    build(tuning);
    addSettled("n1", Connected);
    // The future of std::async waits in its destructor, so the lambda does not outlive what it
    // captures even if the check fails.
    auto stopped = std::async(std::launch::async, [&] {
        manager->stopSupervisor();
        manager->stopSupervisor();
    });
    EXPECT_EQ(stopped.wait_for(5s), std::future_status::ready);
}

TEST_F(SupervisorTest, ARetryThreadThatCannotStartIsRescheduled) {
    NodeManager::Tuning tuning = fastTuning();
    // Long on purpose: a retry wrongly counted as running would hold the stop at the end far
    // beyond 5 s.
    tuning.stopWait = 60s;
    build(tuning);
    manager->setRetrySeconds(0);
    fakes.setDefaultOutcome("fake", Failed);
    auto node = addSettled("n1", Failed);
    // The retry needs a thread of its own: no worker of the connect may still be waiting for work.
    ASSERT_TRUE(threads.waitAll());

    // Set before the retries are switched on, so that the one start that fails is that of the
    // retry thread.
    threads.failNextStarts(1);
    manager->setRetrySeconds(1);
    ASSERT_TRUE(log.waitFor("Node 'n1': retry thread could not start"));
    // The failed start made no connect, so the second one belongs to the rescheduled retry.
    ASSERT_TRUE(node->waitForConnects(2)); // the supervisor lives on and retries again
    node->setDefaultOutcome(Connected);
    ASSERT_TRUE(reports.waitForLast("n1", Connected));

    // No retry is left counted as running: the stop does not wait for one.
    auto stopped = std::async(std::launch::async, [&] { manager->stopSupervisor(); });
    EXPECT_EQ(stopped.wait_for(5s), std::future_status::ready);
}

TEST_F(SupervisorTest, DisconnectAllEmptiesTheRegistryQuietlyEvenWhenANodeThrows) {
    build();
    std::atomic<int> events{0};
    manager->addListener([&](NodeEvent, const std::string&) { ++events; });
    // These pointers keep the nodes alive, so they can be examined after the registry has let go
    // of them.
    std::vector<std::shared_ptr<FakeNode>> nodes;
    for (const char* id : {"a", "b", "c"}) nodes.push_back(addSettled(id, Connected));
    // A throw from one node must not keep the others from being disconnected.
    nodes[0]->setDisconnectThrows(true);
    nodes[1]->setDisconnectThrows(true);

    manager->disconnectAll();
    for (const auto& node : nodes) {
        EXPECT_EQ(node->disconnectCount(), 1);
        EXPECT_EQ(node->state(), Disconnected);
    }
    EXPECT_TRUE(manager->nodeIds().empty());
    // The listener was there before the nodes, so zero means that neither adding them nor
    // disconnecting them all raised an event.
    EXPECT_EQ(events.load(), 0);
    manager->disconnectAll();
}

// Many threads add, replace, remove and look up nodes while the nodes connect, fail,
// are retried and change state on their own threads.
TEST_F(SupervisorTest, StressRegistryAndSupervisorFromManyThreads) {
    // A second kind that fails by default, so that retries run beside the connects that succeed.
    FakeNode::Descriptor failing;
    failing.type = "fake-fail";
    fakes.addKind(failing);
    fakes.setDefaultOutcome("fake-fail", Failed);
    build();
    manager->setRetrySeconds(1);
    std::atomic<int> events{0};
    manager->addListener([&](NodeEvent, const std::string& id) {
        ++events;
        // Calls back into the manager from within the event: were events raised under a lock that
        // getNode also takes, the test could hang here.
        manager->getNode(id);
    });

    constexpr int kThreads = 10;
    constexpr int kRounds = 300;
    // Hides the fixture's member of the same name, which goes on tracking the threads of the
    // manager.
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Seeded with the thread's number, so each thread draws the same sequence in every run
            // and only the interleaving differs.
            std::mt19937 random(static_cast<unsigned>(t));
            for (int round = 0; round < kRounds; ++round) {
                // Ten threads share twelve ids and three ports, so they often add, replace and
                // remove the same node at the same time.
                const std::string id = "n" + std::to_string(random() % 12);
                const uint16_t port = static_cast<uint16_t>(random() % 3);
                switch (random() % 9) {
                case 0: manager->addNodeWithId(id, random() % 2 ? "fake" : "fake-fail", "", "h", port, "", ""); break;
                case 1: manager->addNode(id, "fake-fail", "", "h", port, "", ""); break;
                case 2: manager->updateNode(id, "x", "h", port, "", ""); break;
                case 3: manager->removeNode(id); break;
                case 4:
                    // Another thread may remove the node meanwhile; the shared pointer keeps it
                    // alive for the call, and a null result is skipped.
                    if (auto node = std::dynamic_pointer_cast<FakeNode>(manager->getNode(id)))
                        node->forceState(static_cast<NodeState>(random() % 4));
                    break;
                case 5: manager->findByEndpoint("tcp", "h", port); manager->countByEndpoint("tcp", "h", port); break;
                case 6: manager->listInstancesJson(); manager->nodeIds(); break;
                // Draws 0, 1 or 2, so the retries are also switched off and on again while nodes
                // fail.
                case 7: manager->setRetrySeconds(static_cast<int32_t>(random() % 3)); break;
                default: {
                    const uint64_t token = manager->addListener([](NodeEvent, const std::string&) {});
                    manager->removeListener(token);
                    manager->setStateListener(reports.listener());
                }
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Only after the join, as a thread still adding nodes could fill the registry again before the
    // check.
    manager->disconnectAll();
    EXPECT_TRUE(manager->nodeIds().empty());
    EXPECT_GT(events.load(), 0);
}

} // namespace
} // namespace tvq
