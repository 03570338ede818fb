// A rule firing or a subscription never waits behind another caller's device exchange: one
// path lookup per node at a time, what a lookup did not find is remembered, and a stop ends
// the lookup under way.

#include "nodes/console/EmberPlusImpl.h"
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
    EXPECT_TRUE(log.contains("Ember+ subscribe: '/Console/Gain' not found on device: Timeout: no GetDirectory "
                             "reply: more than 1 s (remembered from a lookup "));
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

TEST(EmberPathLookup, CallersDuringALookupAreAnsweredAtOnce) {
    LogCapture log;
    EmberTreeFlood::Shape shape{5, 5};
    shape.held = true; // no directory request is answered until released
    EmberTreeFlood flood(shape);
    EmberPlusImpl node("e1", "desk", "127.0.0.1", flood.port(), "", &log.logger());

    auto first = std::async(std::launch::async, [&] { return node.set(kDeepPath, "1"); });
    ASSERT_TRUE(flood.waitRequests(1));
    // While the lookup waits on the device: another set, a subscription and a tree request all
    // come back before the device answers anything.
    ValueInbox inbox;
    auto second = std::async(std::launch::async, [&] { return node.set("/Ember+/Channel-1/Parameter-1", "1"); });
    auto third = std::async(std::launch::async,
                            [&] { return node.subscribe("/Ember+/Channel-2/Parameter-2", inbox.callback()); });
    auto tree = std::async(std::launch::async, [&] { return node.tree(); });
    ASSERT_TRUE(ready(second));
    ASSERT_TRUE(ready(third));
    ASSERT_EQ(tree.wait_for(kHangDeadline), std::future_status::ready);
    EXPECT_FALSE(second.get());
    EXPECT_TRUE(third.get()) << "a subscription is accepted, and bound once the lookup has ended";
    EXPECT_TRUE(log.contains("Ember+ set: '/Channel-1/Parameter-1' not looked up: another path is being looked up "
                             "on the device (one lookup at a time)"));
    EXPECT_TRUE(log.contains("Ember+ subscribe: '/Channel-2/Parameter-2' waits for the lookup under way (another "
                             "path is being looked up on the device (one lookup at a time))"));
    const Poco::JSON::Array::Ptr busy = tree.get()->getObject(0)->getArray("children");
    EXPECT_EQ(busy->getObject(0)->getValue<std::string>("name"),
              "(the provider is being read \xE2\x80\x94 no earlier answer yet)");
    EXPECT_EQ(flood.requests(), 1) << "none of them reached the device";

    flood.release();
    ASSERT_TRUE(ready(first));
    EXPECT_FALSE(first.get());
    // The lookup filled the name cache: the path it was not asked for is found now.
    EXPECT_TRUE(node.set("/Ember+/Channel-1/Parameter-1", "1"));
    ASSERT_TRUE(inbox.waitFor(1)) << "the waiting subscription was bound";
    EXPECT_EQ(inbox.valuesOf("/Ember+/Channel-2/Parameter-2"), std::vector<std::string>{"-48"});
    node.disconnect();
}

// A subscription that comes while another caller holds the device is accepted at once and bound
// by the node once that ends: a data point is not left unbound for coming at a bad time.
TEST(EmberPathLookup, ASubscriptionDuringALookupOrTreeReadIsBoundWhenItEnds) {
    struct Case {
        const char* what;
        bool tree; // the device is held by a tree request, else by a rule's lookup
        const char* reason;
    };
    for (const Case& c : {Case{"during a path lookup", false, "another path is being looked up on the device"},
                          Case{"during a tree read", true, "the provider's tree is being read"}}) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EmberTreeFlood::Shape shape{5, 5};
        shape.held = true;
        EmberTreeFlood flood(shape);
        EmberPlusImpl node("e1", "desk", "127.0.0.1", flood.port(), "", &log.logger());
        auto holder = std::async(std::launch::async, [&] {
            if (c.tree) return node.tree()->size() > 0;
            return node.set(kDeepPath, "1");
        });
        ASSERT_TRUE(flood.waitRequests(1));

        ValueInbox gain, dropped;
        auto subscribed = std::async(std::launch::async,
                                     [&] { return node.subscribe("/Ember+/Channel-3/Parameter-4", gain.callback()); });
        ASSERT_TRUE(ready(subscribed)) << "the subscriber does not wait for the device";
        EXPECT_TRUE(subscribed.get());
        EXPECT_TRUE(log.contains("Ember+ subscribe: '/Channel-3/Parameter-4' waits for the lookup under way (" +
                                 std::string(c.reason)));
        // One that is unsubscribed while it waits is never bound; sorted before the other, it
        // would be bound first, and its value would come with the other's.
        EXPECT_TRUE(node.subscribe("/Ember+/Channel-3/Parameter-1", dropped.callback()));
        EXPECT_TRUE(node.unsubscribe("/Ember+/Channel-3/Parameter-1"));
        EXPECT_FALSE(node.unsubscribe("/Ember+/Channel-3/Parameter-1")) << "gone already";
        EXPECT_EQ(flood.requests(), 1) << "nobody else reached the device";

        flood.release();
        ASSERT_TRUE(ready(holder));
        ASSERT_TRUE(gain.waitFor(1)) << "bound once the device was free";
        EXPECT_EQ(gain.valuesOf("/Ember+/Channel-3/Parameter-4"), std::vector<std::string>{"-46"});
        EXPECT_TRUE(log.contains("Ember+ subscribe: /Channel-3/Parameter-4 (after the lookup under way)"));
        EXPECT_EQ(dropped.size(), 0u);
        node.disconnect();
    }
}

// What a disconnect does to bound subscriptions it does to waiting ones: they go, and the stop
// does not wait for the lookup their thread may be making.
TEST(EmberPathLookup, DisconnectDropsTheSubscriptionsWaitingForALookup) {
    LogCapture log;
    EmberTreeFlood::Shape shape{5, 5};
    shape.held = true;
    EmberTreeFlood flood(shape);
    EmberPlusImpl node("e1", "desk", "127.0.0.1", flood.port(), "", &log.logger());
    auto holder = std::async(std::launch::async, [&] { return node.tree()->size() > 0; });
    ASSERT_TRUE(flood.waitRequests(1));
    ValueInbox dropped;
    ASSERT_TRUE(node.subscribe("/Ember+/Channel-4/Parameter-1", dropped.callback()));

    auto stopped = std::async(std::launch::async, [&] {
        node.disconnect();
        return true;
    });
    ASSERT_TRUE(ready(stopped)) << "the stop ended the held read and the waiting list's thread";
    ASSERT_EQ(holder.wait_for(kHangDeadline), std::future_status::ready);
    flood.release();

    // A subscription made afterwards on the same node (its value comes in the same reply as the
    // dropped one's would) is bound; the dropped one stays unbound.
    node.tree();
    ValueInbox kept;
    ASSERT_TRUE(node.subscribe("/Ember+/Channel-4/Parameter-2", kept.callback()));
    ASSERT_TRUE(kept.waitFor(1));
    EXPECT_EQ(kept.valuesOf("/Ember+/Channel-4/Parameter-2"), std::vector<std::string>{"-48"});
    EXPECT_EQ(dropped.size(), 0u);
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
