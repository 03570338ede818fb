// Path lookups of the Ember+ node: one per node at a time, and a set or subscribe that meets one
// under way waits for it and then uses the name cache it filled (one tree walk for a whole burst);
// what a lookup did not find is remembered, and a stop ends the lookup and the waits for it.

#include "nodes/console/EmberPlusImpl.h"
#include "core/DeviceExchanges.h"
#include "core/SubscribeRefusal.h"
#include "peers/EmberTreeFlood.h"
#include "peers/S101Fake.h"
#include "support/HangDeadline.h"
#include "support/LogCapture.h"
#include "support/ValueInbox.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

using namespace tvq;
using tvq::nodes::EmberPlusImpl;
using tvq::nodes::EmberTreeLimits;
using tvq::test::EmberTreeFlood;
using tvq::test::kHangDeadline;
using tvq::test::LogCapture;
using tvq::test::S101Fake;
using tvq::test::directoryPath;
using tvq::test::glowNode;
using tvq::test::glowParameter;
using tvq::test::glowRoot;
using tvq::test::ValueInbox;
using namespace std::chrono_literals;

namespace {

EmberTreeLimits withDeadline(std::chrono::milliseconds deadline) {
    EmberTreeLimits limits;
    limits.deadline = deadline;
    return limits;
}

EmberTreeLimits withEntries(std::size_t entries) {
    EmberTreeLimits limits;
    limits.maxEntries = entries;
    return limits;
}

// Twenty levels below the device: deeper than a tree request reads, so only a walk finds it.
const std::string kDeepPath = "/Ember+/A/B/C/D/E/F/G/H/I/J/K/L/M/N/O/P/Q/R/S/T";

bool ready(std::future<bool>& call) { return call.wait_for(kHangDeadline) == std::future_status::ready; }

} // namespace

TEST(EmberPathLookup, APathTheDeviceFailedFailsAtOnceTheSecondTimeWithTheReason) {
    LogCapture log;
    S101Fake silent; // answers KeepAlive, never a directory request
    EmberPlusImpl node("e1", "desk", "127.0.0.1", silent.port(), "", &log.logger());
    node.setTreeLimits(withDeadline(1s));

    EXPECT_FALSE(node.set(kDeepPath, "1"));
    EXPECT_TRUE(log.contains("Ember+ set: '/A/B/C/D/E/F/G/H/I/J/K/L/M/N/O/P/Q/R/S/T' not found on device: "
                             "Timeout: no GetDirectory reply: more than 1 s"))
        << log.lines().back().text;
    const int asked = silent.connections();

    // Again, another path, a subscription: the remembered failure answers, the device is not asked.
    EXPECT_FALSE(node.set(kDeepPath, "1"));
    EXPECT_FALSE(node.set("/Ember+/Console/Gain", "1"));
    EXPECT_FALSE(node.subscribe("/Ember+/Console/Gain", [](const std::string&, const std::string&) {}));
    EXPECT_EQ(silent.connections(), asked);
    EXPECT_EQ(log.count("(remembered from a lookup ", Poco::Message::PRIO_WARNING), 3u);
    // A device that did not answer has not said the path is missing: the subscribe is owed.
    EXPECT_TRUE(log.contains("Ember+ subscribe: '/Console/Gain' not looked up: Timeout: no GetDirectory "
                             "reply: more than 1 s (remembered from a lookup "));

    // The paced retry of an owed subscribe asks the device again, and is still owed.
    SubscribeRefusal retry(true);
    EXPECT_FALSE(node.subscribe("/Ember+/Console/Gain", [](const std::string&, const std::string&) {}));
    EXPECT_GT(silent.connections(), asked);
    EXPECT_TRUE(retry.unanswered()) << retry.reason();
    EXPECT_EQ(retry.reason().rfind("'/Console/Gain' not looked up: Timeout: no GetDirectory reply", 0), 0u)
        << retry.reason();
}

// A node of the tree that does not answer its directory request leaves the paths below it
// unknown, not missing: a subscribe of one is owed (the device did not answer), while a path an
// answered node lacks is missing.
TEST(EmberPathLookup, APathBelowANodeThatDidNotAnswerIsNotMissing) {
    namespace glow = tvq::nodes::ember::glow;
    LogCapture log;
    S101Fake fake; // node 1 never answers its directory request
    fake.onRequest([&fake](const tvq::nodes::ember::GlowElement& request) {
        const auto path = directoryPath(request);
        if (path && path->empty()) fake.sendGlow(glowRoot({glowNode(1, "Console"), glowNode(2, "Other")}));
        if (path == std::vector<uint32_t>{2}) {
            tvq::nodes::ember::GlowElement other;
            other.type = glow::QualifiedNode;
            other.path = {2};
            other.identifier = "Other";
            other.children = {glowParameter(1, "Gain", tvq::nodes::ember::GlowValue::ofInteger(3))};
            fake.sendGlow(glowRoot({other}));
        }
    });
    EmberPlusImpl node("e1", "desk", "127.0.0.1", fake.port(), "", &log.logger());
    const auto dropped = [](const std::string&, const std::string&) {};

    SubscribeRefusal below;
    EXPECT_FALSE(node.subscribe("/Ember+/Console/Gain", dropped));
    EXPECT_TRUE(below.unanswered()) << below.reason();
    EXPECT_TRUE(log.contains("Ember+ subscribe: '/Console/Gain' not looked up: ")) << below.reason();

    SubscribeRefusal lacking;
    EXPECT_FALSE(node.subscribe("/Ember+/Other/Missing", dropped));
    EXPECT_FALSE(lacking.unanswered()) << lacking.reason();
    EXPECT_TRUE(log.contains("Ember+ subscribe: '/Other/Missing' not found on device"));
    node.disconnect();
}

TEST(EmberPathLookup, AMissingPathIsRememberedUntilTheTreeIsReadAgain) {
    LogCapture log;
    EmberTreeFlood flood({20, 50});
    EmberPlusImpl node("e1", "desk", "127.0.0.1", flood.port(), "", &log.logger());
    node.setTreeLimits(withEntries(300)); // a cut tree: a missing name needs a walk to be sure
    node.tree();

    EXPECT_FALSE(node.set("/Ember+/Channel-20/Parameter-51", "3"));
    EXPECT_TRUE(log.contains("Ember+ set: '/Channel-20/Parameter-51' not found on device: no entry of that name on "
                             "the device"));
    const int walked = flood.requests();
    EXPECT_FALSE(node.set("/Ember+/Channel-20/Parameter-51", "3"));
    EXPECT_EQ(flood.requests(), walked) << "the second firing does not walk again";
    EXPECT_TRUE(log.contains("no entry of that name on the device (remembered from a lookup "));

    // A path found is found at once; a path missing remains missing only until the tree changes.
    EXPECT_TRUE(node.set("/Ember+/Channel-20/Parameter-50", "3"));
    node.tree();
    const int reread = flood.requests();
    EXPECT_FALSE(node.set("/Ember+/Channel-20/Parameter-51", "3"));
    EXPECT_GT(flood.requests(), reread) << "a new tree read forgets what lookups did not find";
    node.disconnect();
}

// A burst of writes and a subscription right after start, while the first caller (a rule's
// lookup, or a tree request) reads the tree: each waits for that read, then finds its path in the
// cache it filled. One tree walk answers them all, and a path the whole tree lacks fails at once.
TEST(EmberPathLookup, CallersDuringALookupWaitForItAndUseTheCacheItFilled) {
    struct Case {
        const char* what;
        bool tree; // the device is held by a tree request, else by a rule's lookup
    };
    for (const Case& c : {Case{"during a path lookup", false}, Case{"during a tree read", true}}) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EmberTreeFlood::Shape shape{5, 5};
        shape.held = true; // no directory request is answered until released
        EmberTreeFlood flood(shape);
        EmberPlusImpl node("e1", "desk", "127.0.0.1", flood.port(), "", &log.logger());
        auto holder = std::async(std::launch::async, [&] {
            if (c.tree) return node.tree()->size() > 0;
            return node.set("/Ember+/Channel-1/Parameter-1", "1");
        });
        ASSERT_TRUE(flood.waitRequests(1));

        std::vector<std::future<bool>> writes;
        for (int channel = 1; channel <= 5; ++channel)
            for (int parameter : {2, 5})
                writes.push_back(std::async(std::launch::async, [&node, channel, parameter] {
                    return node.set("/Ember+/Channel-" + std::to_string(channel) + "/Parameter-" +
                                        std::to_string(parameter),
                                    "7");
                }));
        auto missing = std::async(std::launch::async, [&] { return node.set("/Ember+/Channel-9/Parameter-1", "1"); });
        ValueInbox inbox;
        auto subscribed = std::async(std::launch::async,
                                     [&] { return node.subscribe("/Ember+/Channel-3/Parameter-4", inbox.callback()); });
        // Nobody is answered while the device holds the first read: they wait for it.
        ASSERT_TRUE(log.waitFor("waits for the lookup under way", c.tree ? 11 : 12));
        EXPECT_EQ(missing.wait_for(0s), std::future_status::timeout);
        EXPECT_EQ(flood.requests(), 1) << "none of them reached the device";

        flood.release();
        ASSERT_TRUE(ready(holder));
        EXPECT_TRUE(holder.get());
        for (auto& write : writes) {
            ASSERT_TRUE(ready(write));
            EXPECT_TRUE(write.get());
        }
        ASSERT_TRUE(ready(missing));
        EXPECT_FALSE(missing.get());
        EXPECT_TRUE(log.contains("Ember+ set: '/Channel-9/Parameter-1' not found on device"));
        ASSERT_TRUE(ready(subscribed));
        EXPECT_TRUE(subscribed.get());
        ASSERT_TRUE(inbox.waitFor(1));
        EXPECT_EQ(inbox.valuesOf("/Ember+/Channel-3/Parameter-4"), std::vector<std::string>{"-46"});

        // One tree read on one request connection, and the live connection: nothing else.
        EXPECT_EQ(log.count("Ember+ fetchTree: root has "), 1u);
        EXPECT_EQ(flood.connections(), 2);
        EXPECT_EQ(log.count("Ember+ set: /Channel-"), c.tree ? 10u : 11u);
        node.disconnect();
    }
}

// A disconnect ends the lookup under way and every wait for it: each caller gets its answer with
// the reason, and the node works on afterwards.
TEST(EmberPathLookup, DisconnectEndsTheWaitsForALookup) {
    LogCapture log;
    EmberTreeFlood::Shape shape{5, 5};
    shape.held = true;
    EmberTreeFlood flood(shape);
    EmberPlusImpl node("e1", "desk", "127.0.0.1", flood.port(), "", &log.logger());
    auto holder = std::async(std::launch::async, [&] { return node.set("/Ember+/Channel-1/Parameter-1", "1"); });
    ASSERT_TRUE(flood.waitRequests(1));
    ValueInbox dropped;
    auto waitingSet = std::async(std::launch::async, [&] { return node.set("/Ember+/Channel-2/Parameter-1", "1"); });
    auto waitingSubscribe = std::async(std::launch::async,
                                       [&] { return node.subscribe("/Ember+/Channel-4/Parameter-1", dropped.callback()); });
    ASSERT_TRUE(log.waitFor("waits for the lookup under way", 2));

    node.disconnect();
    for (auto* call : {&holder, &waitingSet, &waitingSubscribe}) {
        ASSERT_TRUE(ready(*call));
        EXPECT_FALSE(call->get());
    }
    // The sets fail; the subscribe is owed (a stop is no fact about the path).
    EXPECT_EQ(log.count("not found on device: Exchange stopped: the node was stopped"), 2u);
    EXPECT_EQ(log.count("Ember+ subscribe: '/Channel-4/Parameter-1' not looked up: Exchange stopped: the node was "
                        "stopped"),
              1u);
    EXPECT_EQ(flood.requests(), 1);
    flood.release();

    // A stop is no fact about the device: the node reads the tree again and binds what comes now.
    ValueInbox kept;
    ASSERT_TRUE(node.subscribe("/Ember+/Channel-4/Parameter-2", kept.callback()));
    ASSERT_TRUE(kept.waitFor(1));
    EXPECT_EQ(kept.valuesOf("/Ember+/Channel-4/Parameter-2"), std::vector<std::string>{"-48"});
    EXPECT_EQ(dropped.size(), 0u);
    node.disconnect();
}

// The service's stop ends the lookup under way, and the callers that waited for it find no place
// to wait in for a read of their own: each is answered at once, long before a lookup's deadline.
TEST(EmberPathLookup, TheServiceStopEndsTheLookupAndEveryWaitForIt) {
    LogCapture log;
    EmberTreeFlood::Shape shape{5, 5};
    shape.held = true;
    EmberTreeFlood flood(shape);
    EmberPlusImpl node("e1", "desk", "127.0.0.1", flood.port(), "", &log.logger());
    auto holder = std::async(std::launch::async, [&] { return node.set("/Ember+/Channel-1/Parameter-1", "1"); });
    ASSERT_TRUE(flood.waitRequests(1));
    ValueInbox dropped;
    std::vector<std::future<bool>> waiting;
    for (int i = 2; i <= 4; ++i)
        waiting.push_back(std::async(std::launch::async, [&, i] {
            return node.subscribe("/Ember+/Channel-" + std::to_string(i) + "/Parameter-1", dropped.callback());
        }));
    ASSERT_TRUE(log.waitFor("waits for the lookup under way", 3));

    DeviceExchanges::process().stopAll();
    const auto soonerThanALookup = EmberPlusImpl::kPathLookupBudget / 2;
    EXPECT_EQ(holder.wait_for(soonerThanALookup), std::future_status::ready);
    for (auto& call : waiting) {
        ASSERT_EQ(call.wait_for(soonerThanALookup), std::future_status::ready) << "a wait outlived the stop";
        EXPECT_FALSE(call.get());
    }
    EXPECT_FALSE(holder.get());
    EXPECT_EQ(log.count("not looked up: the service is stopping"), 3u);
    EXPECT_EQ(flood.requests(), 1);
    DeviceExchanges::process().resume();
    flood.release();
    node.disconnect();
}

TEST(EmberPathLookup, DisconnectEndsTheLookupAndTheTreeReadUnderWay) {
    struct Case {
        const char* what;
        bool tree; // else a set
    };
    for (const Case& c : {Case{"a set waiting on a lookup", false}, Case{"a tree request", true}}) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EmberTreeFlood::Shape shape{5, 5};
        shape.held = true;
        EmberTreeFlood flood(shape);
        EmberPlusImpl node("e1", "desk", "127.0.0.1", flood.port(), "", &log.logger());
        std::future<bool> pending = std::async(std::launch::async, [&] {
            if (!c.tree) return node.set(kDeepPath, "1");
            const auto children = node.tree()->getObject(0);
            return children->getValue<std::string>("name").rfind("Connection error: Exchange stopped", 0) == 0;
        });
        ASSERT_TRUE(flood.waitRequests(1));
        node.disconnect();
        ASSERT_TRUE(ready(pending)) << "the stop ended the wait on the device";
        EXPECT_EQ(pending.get(), c.tree);
        if (!c.tree)
            EXPECT_TRUE(log.contains("not found on device: Exchange stopped: the node was stopped"))
                << log.lines().back().text;
        EXPECT_EQ(flood.requests(), 1);

        // A stop is no fact about the device: it is not remembered, and the node works on.
        flood.release();
        EXPECT_TRUE(node.set("/Ember+/Channel-1/Parameter-1", "1"));
        node.disconnect();
    }
}
