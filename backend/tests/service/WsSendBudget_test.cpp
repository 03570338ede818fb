// Bounds of what the WebSocket hub holds for browsers: the send budget of all browsers
// together, the per-connection level subscriptions and the log snapshot a new browser gets.

#include "core/LogSubject.h"
#include "core/NodeManager.h"
#include "nodes/NodeFactory.h"
#include "service/logging/LogFeed.h"
#include "service/live/WsRegistry.h"
#include "service/live/WsSession.h"
#include "support/LogCapture.h"
#include "support/WsTestHub.h"

#include <Poco/JSON/Parser.h>
#include <Poco/Net/ServerSocket.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tvq {
namespace {

using test::Browser;
using test::Hub;

Poco::JSON::Object::Ptr parse(const std::string& text)
{
    return Poco::JSON::Parser().parse(text).extract<Poco::JSON::Object::Ptr>();
}

// Each rule fails once more, with a script's error text of about a kilobyte.
void failEveryRule(int rules, int round)
{
    const std::string reason(1000, 'e');
    for (int i = 0; i < rules; ++i) {
        LogSubject subject(LogSubject::Kind::Rule, "rule-" + std::to_string(i));
        LogFeed::process().record(Poco::Message::PRIO_ERROR, "Rule js: " + std::to_string(round) + " " + reason);
    }
}

TEST(WsSendBudget, BrowsersThatNeverReadAreClosedWithTheReasonAndAFreshOneGetsItsSnapshots)
{
    // Room for the six browsers' snapshots (about 1 MiB of log each) even when none of them has
    // reached the socket yet, as on a busy machine short of socket memory: all six are in before the
    // flood spends the budget.
    constexpr std::size_t kBudget = 16u * 1024 * 1024;
    constexpr int kRules = 3000;
    test::LogCapture log;
    Hub hub;
    hub.registry = std::make_shared<WsRegistry>(log.logger(), kBudget);
    const auto& budget = hub.registry->sendBudget();
    failEveryRule(kRules, 0);

    // Browsers that connect and then read nothing, like the raw sockets of a flood.
    std::vector<std::unique_ptr<Browser>> stuck;
    for (int i = 0; i < 6; ++i)
        stuck.push_back(std::make_unique<Browser>(hub.port()));
    ASSERT_TRUE(hub.waitForSize(stuck.size()));

    // The rules keep failing and the feed keeps publishing until every stuck browser is gone.
    LogFeed::process().startPublishing([registry = hub.registry](std::string text) { registry->broadcast(text); });
    std::size_t peak = 0;
    const auto deadline = std::chrono::steady_clock::now() + test::kHangDeadline;
    for (int round = 1; hub.registry->size() > 0 && std::chrono::steady_clock::now() < deadline; ++round) {
        failEveryRule(kRules, round);
        peak = std::max(peak, budget.used());
    }
    EXPECT_EQ(hub.registry->size(), 0u) << "every browser that fell behind is closed";
    EXPECT_TRUE(log.waitFor("fell behind: ", stuck.size()));
    // Within the budget, give or take what the browsers still under their share took meanwhile.
    EXPECT_LE(peak, 2 * kBudget);
    for (auto& b : stuck)
        EXPECT_TRUE(b->ended()) << "its connection ends, so the browser reconnects";

    Browser fresh(hub.port());
    EXPECT_EQ(fresh.nextType(), "session.welcome");
    for (const char* type : {"tolvareen.store.snapshot", "tolvareen.discovery.snapshot", "tolvareen.syslog.snapshot",
                             "tolvareen.dante.snapshot", "tolvareen.livewire.snapshot"})
        EXPECT_EQ(fresh.nextType(), type);
    const auto snapshot = parse(fresh.frame());
    EXPECT_EQ(snapshot->getValue<std::string>("type"), "tolvareen.log.snapshot");
    EXPECT_GT(snapshot->getObject("payload")->getArray("entries")->size(), 100u);
    LogFeed::process().stop();
    hub.registry->broadcast("after");
    for (std::string text = fresh.frame(); text != "after"; text = fresh.frame())
        ASSERT_FALSE(text.empty()) << "the fresh browser was closed";
    EXPECT_TRUE(test::eventually([&] { return budget.used() == 0; })) << "all that was queued is counted back";
}

TEST(WsSendBudget, ASharedTextIsCountedOnceHoweverManyQueuesHoldIt)
{
    WsSendBudget budget(1 << 20);
    const WsText text = makeWsText(std::string(1000, 't'));
    {
        std::vector<WsQueuedText> queues;
        for (int i = 0; i < 10; ++i)
            queues.emplace_back(text, &budget);
        EXPECT_EQ(budget.used(), 1000 + 10 * WsSendBudget::kItemOverhead);
        WsQueuedText moved = std::move(queues.back());
        queues.pop_back();
        EXPECT_EQ(budget.used(), 1000 + 10 * WsSendBudget::kItemOverhead) << "a move carries the count";
    }
    EXPECT_EQ(budget.used(), 0u);
}

TEST(WsSendBudget, PastTheBudgetOnlySubscribersAboveTheirShareAreRefused)
{
    WsSendBudget budget(1000);
    budget.subscriberJoined();
    budget.subscriberJoined(); // a share of 500 each
    EXPECT_TRUE(budget.admits(900, 900)) << "within the budget";
    budget.charge(900);
    EXPECT_TRUE(budget.admits(400, 200)) << "past the budget, within its share";
    EXPECT_FALSE(budget.admits(600, 200)) << "past the budget and its share";
}

// A DHD node whose console is not there: its id is a level topic all the same.
class LevelsHub : public ::testing::Test {
protected:
    void SetUp() override
    {
        hub.nodes = std::make_shared<NodeManager>(log.logger(), nodes::nodeKinds());
        const uint16_t closed = [] {
            Poco::Net::ServerSocket s(Poco::Net::SocketAddress("127.0.0.1", 0));
            return s.address().port();
        }();
        for (std::size_t i = 0; i <= WsRegistry::Subscriber::kMaxTopics; ++i)
            ASSERT_TRUE(hub.nodes->addNodeWithId(dhdId(i), "dhd-api", "desk", "127.0.0.1", closed, "t", ""));
        ASSERT_TRUE(hub.nodes->addNodeWithId("udp-1", "udp-generic", "udp", "127.0.0.1", closed, "", ""));
    }
    void TearDown() override { hub.nodes->disconnectAll(); }

    static std::string dhdId(std::size_t i) { return "dhd-" + std::to_string(i); }
    static std::string subscribe(const std::string& id)
    {
        Poco::JSON::Object msg;
        msg.set("type", "tolvareen.dhd.levels.subscribe");
        msg.set("nodeId", id);
        std::ostringstream out;
        msg.stringify(out);
        return out.str();
    }

    test::LogCapture log;
    Hub hub;
};

TEST_F(LevelsHub, SubscribeFollowsAnyIdWithinTheIdAndConnectionBounds)
{
    Browser b(hub.port());
    b.skipWelcome();
    const auto subscribed = [](const std::string& id) {
        return R"({"nodeId":")" + id + R"(","type":"tolvareen.dhd.levels.subscribed"})";
    };
    // An unknown id and a node of another kind are followed too; no levels come for them.
    for (const std::string id : {"no-such-node", "udp-1"}) {
        b.send(subscribe(id));
        EXPECT_EQ(b.frame(), subscribed(id)) << id;
    }
    b.send(R"({"type":"tolvareen.ping"})");
    EXPECT_EQ(b.frame(), R"({"type":"tolvareen.pong"})") << "no level message before the pong";
    for (std::size_t i = 2; i < WsRegistry::Subscriber::kMaxTopics; ++i) {
        b.send(subscribe(dhdId(i)));
        EXPECT_EQ(b.frame(), subscribed(dhdId(i)));
    }
    b.send(subscribe(dhdId(2)));
    EXPECT_EQ(b.frame(), subscribed(dhdId(2))) << "an id followed already is no new subscription";

    struct Case {
        const char* what;
        std::string id;
        std::string message;
    };
    const std::string huge(200 * 1024, 'h');
    const std::string full = "at most 16 level subscriptions per connection";
    const Case cases[] = {
        {"too many", dhdId(WsRegistry::Subscriber::kMaxTopics), full},
        {"too many unknown ids", "another-unknown-id", full},
        {"longest id, too many", std::string(WsSession::kMaxNodeIdBytes, 'i'), full},
        {"huge id", huge, "node id longer than 128 bytes"},
        {"id one byte too long", std::string(WsSession::kMaxNodeIdBytes + 1, 'i'), "node id longer than 128 bytes"},
    };
    for (const auto& c : cases) {
        b.send(subscribe(c.id));
        const auto reply = parse(b.frame());
        EXPECT_EQ(reply->getValue<std::string>("type"), "tolvareen.dhd.levels.error") << c.what;
        EXPECT_EQ(reply->getValue<std::string>("message"), c.message) << c.what;
        if (c.id.size() <= WsSession::kMaxNodeIdBytes)
            EXPECT_EQ(reply->getValue<std::string>("nodeId"), c.id) << c.what;
        else
            EXPECT_FALSE(reply->has("nodeId")) << "a huge id is not sent back";
    }

    // Messages of refused ids reach nobody; a followed one still arrives.
    hub.registry->sendToTopic(dhdId(WsRegistry::Subscriber::kMaxTopics), "refused levels");
    hub.registry->sendToTopic(dhdId(3), "dhd levels");
    EXPECT_EQ(b.frame(), "dhd levels");

    // After an unsubscribe there is room for one more, up to the longest id.
    b.send(R"({"type":"tolvareen.dhd.levels.unsubscribe","nodeId":"no-such-node"})");
    const std::string longest(WsSession::kMaxNodeIdBytes, 'i');
    b.send(subscribe(longest));
    EXPECT_EQ(b.frame(), subscribed(longest));
}

} // namespace
} // namespace tvq
