#include "automation/SubscriptionManager.h"
#include "core/SubscribeDeferral.h"
#include "core/WorkerPlace.h"
#include "facility/SyslogServer.h"
#include "support/CountingPlace.h"
#include "support/DeviceFlood.h"
#include "support/Eventually.h"
#include "support/FakeNode.h"
#include "support/HangDeadline.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>
#include <thread>

using namespace tvq;
using tvq::test::FakeNode;
using tvq::test::FakeNodeKinds;
using tvq::test::kHangDeadline;
using tvq::test::LogCapture;
using Kind = ValueStore::Kind;

namespace {

// A registry of fake nodes, a store, variables and the manager under test.
struct Rig {
    LogCapture log;
    FakeNodeKinds fakes;
    std::shared_ptr<NodeManager> nodes;
    std::shared_ptr<ValueStore> store = std::make_shared<ValueStore>();
    std::shared_ptr<GlobalVars> globals = std::make_shared<GlobalVars>();
    std::unique_ptr<SubscriptionManager> manager;

    Rig() {
        FakeNode::Descriptor udp;
        udp.type = "fake-udp";
        udp.transport = Udp;
        fakes.addKind(udp);
        nodes = std::make_shared<NodeManager>(log.logger(), fakes.kinds());
        manager = std::make_unique<SubscriptionManager>(nodes, store, globals, log.logger());
    }
    ~Rig() {
        manager.reset();
        nodes->disconnectAll();
    }
    std::shared_ptr<FakeNode> addNode(const std::string& id, const std::string& type = "fake",
                                      const std::string& host = "127.0.0.1", uint16_t port = 9000) {
        EXPECT_TRUE(nodes->addNode(id, type, id, host, port, "", ""));
        return fakes.node(id);
    }
    // A rule from node `src` path `/in` to `destination`.
    std::string addRule(const std::string& name, const std::string& destination, const std::string& mode = "1:1",
                        const std::string& code = "") {
        const std::string id = store->upsert(Kind::Rule, name, "node", "src", "/in", Poco::Dynamic::Var(), destination);
        store->setMode(Kind::Rule, id, mode);
        store->setCode(Kind::Rule, id, code);
        store->setActive(Kind::Rule, id, true);
        return id;
    }
    DataPoint rule(const std::string& id) {
        DataPoint dp;
        EXPECT_TRUE(store->find(Kind::Rule, id, dp));
        return dp;
    }
};

} // namespace

TEST(SubscriptionManager, ValueTravelsFromSourceNodeThroughRuleToDestination) {
    Rig rig;
    auto src = rig.addNode("src");
    auto dst = rig.addNode("dst");
    SyslogServer syslog(0, 100, rig.log.logger());
    rig.manager->setSyslog(&syslog);
    const std::string id = rig.addRule("Gain", "node://dst/level");
    rig.store->setLogEnabled(Kind::Rule, id, true);

    ASSERT_TRUE(rig.log.contains("Subscribed: node://src/in"));
    ASSERT_TRUE(src->publish("/in", "0.75"));

    ASSERT_EQ(dst->writes().size(), 1u);
    EXPECT_EQ(dst->writes()[0].path, "/level");
    EXPECT_EQ(dst->writes()[0].value, "0.75");
    EXPECT_TRUE(rig.log.contains("Rule fired: node://dst/level = 0.75"));
    auto rule = rig.rule(id);
    EXPECT_EQ(rule.sentValue, "0.75");
    EXPECT_GT(rule.lastFired.epochMicroseconds(), 0);
    auto entry = syslog.entriesJson()->getObject(0);
    EXPECT_EQ(entry->getValue<std::string>("app"), "rule");
    EXPECT_EQ(entry->getValue<std::string>("message"),
              "rule 'Gain' fired: node://src/in = '0.75' → node://dst/level [mode=1:1]");
}

TEST(SubscriptionManager, SyslogLineOfRuleWithoutSourceAndDestination) {
    Rig rig;
    SyslogServer syslog(0, 100, rig.log.logger());
    rig.manager->setSyslog(&syslog);
    DataPoint rule;
    rule.name = "Gain";
    rule.value = Poco::Dynamic::Var(std::string("5"));
    rule.logEnabled = true;
    rig.manager->dispatchRule(rule);
    EXPECT_EQ(syslog.entriesJson()->getObject(0)->getValue<std::string>("message"),
              "rule 'Gain' fired: (no source) = '5' [no destination — manual execute or stub rule]");
}

TEST(SubscriptionManager, PassThroughDestinations) {
    Rig rig;
    rig.addNode("src");
    auto abc = rig.addNode("abc");
    auto tcpNode = rig.addNode("tcpnode", "fake", "10.0.0.5", 9000);
    struct Case {
        const char* destination;
        const char* logPart;      // expected log line part
        std::shared_ptr<FakeNode> target;
        const char* path;         // expected written path, empty when nothing is written
    } cases[] = {
        {"node://abc/fader/1", "Rule fired: node://abc/fader/1 = 7", abc, "/fader/1"},
        {"node://abc/", "Rule fired: node://abc/ = 7", abc, "/"},
        {"node://abc", "Rule dispatch: bad node:// destination 'node://abc'", nullptr, ""},
        {"node:///x", "Rule dispatch: bad node:// destination 'node:///x'", nullptr, ""},
        {"node://nope/x", "Rule dispatch: no node with id nope", nullptr, ""},
        {"tcp://10.0.0.5:9000/level", "= 7 → tcp://10.0.0.5:9000/level", tcpNode, "/level"},
        {"TCP://10.0.0.5:9000/level", "= 7 → TCP://10.0.0.5:9000/level", tcpNode, "/level"},
        {"http://10.0.0.5/level", "Rule dispatch: no node for http://10.0.0.5:80", nullptr, ""},
        {"udp://10.0.0.5:9000", "Rule dispatch: incomplete destination 'udp://10.0.0.5:9000'", nullptr, ""},
        {"udp://10.0.0.5:0/x", "Rule dispatch: bad destination URL 'udp://10.0.0.5:0/x'", nullptr, ""},
        {"tvq://dummy", "Rule dispatch: incomplete destination 'tvq://dummy'", nullptr, ""},
    };
    for (const auto& c : cases) {
        rig.log.clear();
        const auto before = c.target ? c.target->writes().size() : 0;
        DataPoint rule;
        rule.protocol = "node";
        rule.ip = "src";
        rule.path = "/in";
        rule.value = Poco::Dynamic::Var(std::string("7"));
        rule.destination = c.destination;
        rule.mode = "";
        rig.manager->dispatchRule(rule);
        EXPECT_TRUE(rig.log.contains(c.logPart)) << c.destination;
        if (c.target) {
            ASSERT_EQ(c.target->writes().size(), before + 1) << c.destination;
            EXPECT_EQ(c.target->writes().back().path, c.path);
        }
    }
}

TEST(SubscriptionManager, RejectedSetKeepsSentValueInPassThroughButNotInStringMode) {
    Rig rig;
    rig.addNode("src");
    auto dst = rig.addNode("dst");
    dst->setSetResult(false);
    const std::string passId = rig.addRule("pass", "node://dst/x");
    const std::string strId = rig.addRule("str", "node://dst/y", "string", "v=${value}");
    rig.fakes.node("src")->publish("/in", "3");
    EXPECT_TRUE(rig.log.contains("Rule fired (set rejected): node://dst/x"));
    EXPECT_EQ(rig.rule(passId).sentValue, "");
    EXPECT_EQ(rig.rule(strId).sentValue, "v=3");
    EXPECT_TRUE(rig.log.contains("Rule string → node://dst/y = v=3 (FAIL: "));
}

// A refused write says why, in the node's words where it gave them, in both writers' lines.
TEST(SubscriptionManager, RefusedWriteCarriesTheNodesReason) {
    struct Case {
        const char* mode;
        const char* nodeSays; // empty: the node refuses without a word
        const char* line;
    } cases[] = {
        {"1:1", "Fake set: bad path '/light'", "Rule fired (set rejected): node://dst/light (FAIL: Fake set: bad path '/light')"},
        {"1:1", "", "Rule fired (set rejected): node://dst/light (FAIL: the fake node did not take the value)"},
        {"string", "HTTP-REST POST /scene: sent, no answer within 5 s",
         "Rule string → node://dst/light = 3 (FAIL: HTTP-REST POST /scene: sent, no answer within 5 s)"},
        {"string", "", "Rule string → node://dst/light = 3 (FAIL: the fake node did not take the value)"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.addNode("src");
        auto dst = rig.addNode("dst");
        dst->setSetResult(false);
        dst->setSetRefusal(c.nodeSays);
        rig.addRule("r", "node://dst/light", c.mode, std::string(c.mode) == "string" ? "${value}" : "");
        rig.fakes.node("src")->publish("/in", "3");
        EXPECT_TRUE(rig.log.contains(c.line)) << c.mode << " " << c.nodeSays;
    }
}

TEST(SubscriptionManager, WriteDestinationErrors) {
    Rig rig;
    rig.addNode("abc");
    struct Case {
        const char* destination;
        bool ok;
        const char* error;
    } cases[] = {
        {"", false, "empty destination"},
        {"tvq://dummy", true, ""},
        {"node://abc", false, "node:// needs <id>/<path>"},
        {"node://zzz/x", false, "no node with id zzz"},
        {"js:1+1", false, "incomplete URL"},
        {"udp://1.2.3.4:5/x", false, "no matching node"},
        {"node://abc/p", true, ""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(rig.manager->writeDestination(c.destination, "v", error), c.ok) << c.destination;
        if (!c.ok) {
            EXPECT_EQ(error, c.error) << c.destination;
        }
    }
}

TEST(SubscriptionManager, ScriptModesAndInlineScripts) {
    Rig rig;
    rig.addNode("src");
    auto dst = rig.addNode("dst");
    const std::string luaId = rig.addRule("l", "node://dst/lua", "lua", "return value * 2");
    const std::string jsId = rig.addRule("j", "node://dst/js", "js", "return value + 1");
    rig.addRule("inline", "js:tvq.log.info('seen ' + value)");
    rig.addRule("bad", "node://dst/never", "lua", "error('nope')");
    rig.fakes.node("src")->publish("/in", "20");
    std::map<std::string, std::string> written;
    for (const auto& w : dst->writes()) written[w.path] = w.value;
    EXPECT_EQ(written["/lua"], "40");
    EXPECT_EQ(written["/js"], "21");
    EXPECT_EQ(written.count("/never"), 0u);
    EXPECT_EQ(rig.rule(luaId).sentValue, "40");
    EXPECT_EQ(rig.rule(jsId).sentValue, "21");
    EXPECT_TRUE(rig.log.contains("Rule js ok - value=20 (varXXXXX ")) << [&] { std::string all; for (auto& l : rig.log.lines()) all += l.text + "\n"; return all; }();
    EXPECT_TRUE(rig.log.contains("Rule lua: "));
}

TEST(SubscriptionManager, TemplatesWarnOncePerMinute) {
    Rig rig;
    rig.addNode("src");
    rig.addNode("dst");
    rig.addRule("t", "tvq://dummy", "string", "${var00099}|${var00001|upper}");
    auto src = rig.fakes.node("src");
    src->publish("/in", "1");
    src->publish("/in", "2");
    EXPECT_EQ(rig.log.count("Rule 't' template: variable var00099 does not exist - written as empty text"), 1u);
    EXPECT_EQ(rig.log.count("Rule 't' template: unknown filter in ${var00001|upper} - left as written"), 1u);
    EXPECT_TRUE(rig.log.contains("Rule string → tvq://dummy = |${var00001|upper}"));
}

TEST(SubscriptionManager, NodeEventsRebuildSubscriptions) {
    Rig rig;
    // Sources exist before their node does.
    rig.store->upsert(Kind::Store, "a", "udp", "10.0.0.7:8000", "/a", Poco::Dynamic::Var());
    rig.store->upsert(Kind::Store, "b", "udp", "10.0.0.7:8000", "/b", Poco::Dynamic::Var());
    EXPECT_TRUE(rig.log.contains("Subscribe: no matching node for udp://10.0.0.7:8000"));

    ASSERT_TRUE(rig.nodes->addNodeWithId("u1", "fake-udp", "u1", "10.0.0.7", 8000, "", ""));
    ASSERT_TRUE(rig.log.waitFor("Node u1 added: 2 of 2 source subscription(s) established"));

    rig.fakes.setDefaultOutcome("fake-udp", Connected);
    ASSERT_TRUE(rig.nodes->updateNode("u1", "u1", "10.0.0.7", 8000, "", ""));
    ASSERT_TRUE(rig.log.waitFor("Node u1 replaced: 2 of 2 source subscription(s) established"));

    ASSERT_TRUE(rig.nodes->removeNode("u1"));
    ASSERT_TRUE(rig.log.waitFor("Node u1 removed: 2 source subscription(s) dropped"));
}

TEST(SubscriptionManager, ManyNodeEventsAtOnceEachRebuildTheirOwnSources) {
    Rig rig;
    constexpr int kNodes = 200;
    auto id = [](int i) { return "n" + std::to_string(i); };
    for (int i = 0; i < kNodes; ++i) {
        rig.store->upsert(Kind::Store, "a", "node", id(i), "/a", Poco::Dynamic::Var());
        rig.store->upsert(Kind::Store, "b", "node", id(i), "/b", Poco::Dynamic::Var());
    }
    auto add = [&](int i) { ASSERT_TRUE(rig.nodes->addNodeWithId(id(i), "fake", id(i), "127.0.0.1", 9000, "", "")); };
    for (int i = 0; i < kNodes; ++i) add(i);
    ASSERT_TRUE(rig.log.waitFor("source subscription(s) established", kNodes));
    for (int i = 0; i < kNodes; ++i) {
        EXPECT_EQ(rig.log.count("Node " + id(i) + " added: 2 of 2 source subscription(s) established"), 1u) << i;
        EXPECT_EQ(rig.fakes.node(id(i))->subscribedPaths().size(), 2u) << i;
    }

    // Removing half of them and replacing the other half, all queued together.
    for (int i = 0; i < kNodes; ++i) {
        if (i % 2) ASSERT_TRUE(rig.nodes->removeNode(id(i)));
        else ASSERT_TRUE(rig.nodes->updateNode(id(i), id(i), "127.0.0.1", 9001, "", ""));
    }
    ASSERT_TRUE(rig.log.waitFor("source subscription(s) dropped", kNodes / 2));
    ASSERT_TRUE(rig.log.waitFor(" replaced: 2 of 2 source subscription(s) established", kNodes / 2));
    for (int i = 0; i < kNodes; i += 2) EXPECT_EQ(rig.fakes.node(id(i))->subscribedPaths().size(), 2u) << i;

    // A removed node that comes back gets its sources again.
    add(1);
    ASSERT_TRUE(rig.log.waitFor("Node " + id(1) + " added: 2 of 2 source subscription(s) established", 2));
}

TEST(SubscriptionManager, LiveTemplateRendersOncePerBurst) {
    Rig rig;
    rig.addNode("src");
    auto dst = rig.addNode("dst");
    rig.manager->setTemplateDelayMs(1000); // the burst below surely falls within it, however busy the machine
    const std::string varId = rig.store->upsert(Kind::Store, "level", "node", "src", "/lvl", Poco::Dynamic::Var());
    DataPoint var;
    ASSERT_TRUE(rig.store->find(Kind::Store, varId, var));
    ASSERT_FALSE(var.variable.empty());
    const std::string ruleId =
        rig.store->upsert(Kind::Rule, "live", "manual", "", "/rule/live", Poco::Dynamic::Var(), "node://dst/text");
    rig.store->setMode(Kind::Rule, ruleId, "string");
    rig.store->setCode(Kind::Rule, ruleId, "L=${" + var.variable + "}");
    rig.store->setActive(Kind::Rule, ruleId, true);
    DataPoint rule;
    ASSERT_TRUE(rig.store->find(Kind::Rule, ruleId, rule));
    ASSERT_TRUE(ValueStore::isLiveTemplate(rule)) << "manual source below /rule/ makes a live template";

    auto src = rig.fakes.node("src");
    for (const char* v : {"1", "2", "3"}) src->publish("/lvl", v);
    ASSERT_TRUE(tvq::test::eventually([&] { return !dst->writes().empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(dst->writes().size(), 1u);
    EXPECT_EQ(dst->writes()[0].value, "L=3");
}

TEST(SubscriptionManager, SourcesOfOneNodeEachDeliverToTheirOwnEntries) {
    Rig rig;
    auto src = rig.addNode("src");
    ASSERT_TRUE(rig.nodes->addNodeWithId("u1", "fake-udp", "u1", "10.0.0.7", 8000, "", ""));
    auto udp = rig.fakes.node("u1");
    auto value = [&](const std::string& id) {
        DataPoint dp;
        EXPECT_TRUE(rig.store->find(Kind::Store, id, dp)) << id;
        return valueText(dp.value);
    };
    const std::string a = rig.store->upsert(Kind::Store, "a", "node", "src", "/a", Poco::Dynamic::Var());
    const std::string b = rig.store->upsert(Kind::Store, "b", "node", "src", "/b", Poco::Dynamic::Var());
    const std::string c = rig.store->upsert(Kind::Store, "c", "udp", "10.0.0.7:8000", "/a", Poco::Dynamic::Var());
    ASSERT_TRUE(src->publish("/a", "1"));
    ASSERT_TRUE(src->publish("/b", "2"));
    ASSERT_TRUE(udp->publish("/a", "3"));
    EXPECT_EQ(value(a), "1");
    EXPECT_EQ(value(b), "2");
    EXPECT_EQ(value(c), "3");

    // The remaining source of the node keeps working after the other one is gone, and a
    // source made again afterwards works as well.
    ASSERT_TRUE(rig.store->remove(Kind::Store, a));
    ASSERT_TRUE(src->publish("/b", "4"));
    EXPECT_EQ(value(b), "4");
    const std::string again = rig.store->upsert(Kind::Store, "a", "node", "src", "/a", Poco::Dynamic::Var());
    ASSERT_TRUE(src->publish("/a", "5"));
    EXPECT_EQ(value(again), "5");
    EXPECT_EQ(value(c), "3");
}

// Sources that name one parameter of one node in different ways (by node id, by address)
// share the node's one subscriber of that path: each gets every value, and removing one
// leaves the other receiving.
TEST(SubscriptionManager, SourcesOfOneParameterShareItsSubscription) {
    Rig rig;
    ASSERT_TRUE(rig.nodes->addNodeWithId("u1", "fake-udp", "u1", "10.0.0.7", 8000, "", ""));
    auto udp = rig.fakes.node("u1");
    auto value = [&](const std::string& id) {
        DataPoint dp;
        EXPECT_TRUE(rig.store->find(Kind::Store, id, dp)) << id;
        return valueText(dp.value);
    };
    const std::string byId = rig.store->upsert(Kind::Store, "by id", "node", "u1", "/a", Poco::Dynamic::Var());
    const std::string byAddress = rig.store->upsert(Kind::Store, "by address", "udp", "10.0.0.7:8000", "/a", Poco::Dynamic::Var());
    const std::string other = rig.store->upsert(Kind::Store, "other", "node", "u1", "/b", Poco::Dynamic::Var());
    EXPECT_EQ(udp->subscribeCalls(), (std::vector<std::string>{"/a", "/b"})) << "one subscription per path";

    ASSERT_TRUE(udp->publish("/a", "1"));
    EXPECT_EQ(value(byId), "1");
    EXPECT_EQ(value(byAddress), "1");

    // Each source is removed on its own; the node is unsubscribed with the last one only.
    struct Step {
        std::string removed;
        std::vector<std::string> stillReceiving;
        std::vector<std::string> unsubscribes;
    } steps[] = {
        {byAddress, {byId}, {}},
        {byId, {}, {"/a"}},
    };
    int round = 1;
    for (const Step& step : steps) {
        DataPoint removed;
        ASSERT_TRUE(rig.store->find(Kind::Store, step.removed, removed));
        ASSERT_TRUE(rig.store->remove(Kind::Store, step.removed));
        EXPECT_EQ(udp->unsubscribeCalls(), step.unsubscribes) << removed.name;
        const std::string sent = std::to_string(++round);
        EXPECT_EQ(udp->publish("/a", sent), !step.stillReceiving.empty()) << removed.name;
        for (const std::string& id : step.stillReceiving) EXPECT_EQ(value(id), sent) << removed.name;
        EXPECT_TRUE(rig.log.contains("Unsubscribed: " + removed.protocol + "://" + removed.ip + "/a"));
    }
    ASSERT_TRUE(udp->publish("/b", "b"));
    EXPECT_EQ(value(other), "b");

    // A source made again subscribes the node again.
    const std::string again = rig.store->upsert(Kind::Store, "again", "udp", "10.0.0.7:8000", "/a", Poco::Dynamic::Var());
    ASSERT_TRUE(udp->publish("/a", "9"));
    EXPECT_EQ(value(again), "9");
    EXPECT_EQ(udp->subscribeCalls(), (std::vector<std::string>{"/a", "/b", "/a"}));
}

// A replaced node gets one subscription per path again, for all the sources that share it.
TEST(SubscriptionManager, SharedSubscriptionIsRebuiltOnAReplacedNode) {
    Rig rig;
    ASSERT_TRUE(rig.nodes->addNodeWithId("u1", "fake-udp", "u1", "10.0.0.7", 8000, "", ""));
    const std::string byId = rig.store->upsert(Kind::Store, "by id", "node", "u1", "/a", Poco::Dynamic::Var());
    const std::string byAddress = rig.store->upsert(Kind::Store, "by address", "udp", "10.0.0.7:8000", "/a", Poco::Dynamic::Var());
    ASSERT_TRUE(rig.nodes->updateNode("u1", "u1", "10.0.0.7", 8000, "", ""));
    ASSERT_TRUE(rig.log.waitFor("Node u1 replaced: 2 of 2 source subscription(s) established"));
    auto udp = rig.fakes.node("u1");
    EXPECT_EQ(udp->subscribeCalls(), std::vector<std::string>{"/a"});
    ASSERT_TRUE(udp->publish("/a", "7"));
    for (const std::string& id : {byId, byAddress}) {
        DataPoint dp;
        ASSERT_TRUE(rig.store->find(Kind::Store, id, dp));
        EXPECT_EQ(valueText(dp.value), "7") << dp.name;
    }
    ASSERT_TRUE(rig.store->remove(Kind::Store, byId));
    EXPECT_TRUE(udp->unsubscribeCalls().empty());
    ASSERT_TRUE(rig.store->remove(Kind::Store, byAddress));
    EXPECT_EQ(udp->unsubscribeCalls(), std::vector<std::string>{"/a"});
}

// A source its node refuses carries the node's reason on every entry of that source, as the
// listing and the live updates show them, until a later subscribe of it works.
TEST(SubscriptionManager, ARefusedSourceShowsTheNodesReasonUntilASubscribeWorks) {
    Rig rig;
    rig.addNode("src")->setSubscribeResult(false, "bad path '/in'");
    std::vector<std::string> heard;  // what the live updates said of the refusal
    std::mutex heardMutex;
    rig.store->addListener([&](const DataPoint& dp) {
        std::lock_guard<std::mutex> lock(heardMutex);
        heard.push_back(dp.subscribeError);
    });
    const std::string id = rig.addRule("Gain", "node://dst/level");
    const std::string twin = rig.addRule("Gain twin", "node://dst/other");  // joins the refused source
    EXPECT_TRUE(rig.log.contains("Plugin 'fake' refused subscribe (path=/in): bad path '/in'"));
    EXPECT_FALSE(rig.log.contains("does not support subscribe"));
    for (const std::string& rule : {id, twin}) {
        EXPECT_EQ(rig.rule(rule).subscribeError, "bad path '/in'");
        EXPECT_NE(dataPointJson(rig.rule(rule)).find(R"("subscribeError":"bad path '/in'")"), std::string::npos);
    }
    ASSERT_EQ(rig.store->subscribes().size(), 1u);
    EXPECT_EQ(rig.store->subscribes()[0].subscribeError, "bad path '/in'");
    {
        std::lock_guard<std::mutex> lock(heardMutex);
        EXPECT_NE(std::find(heard.begin(), heard.end(), "bad path '/in'"), heard.end());
    }

    // The node is replaced by one that takes the path: the refusal goes, from the listing too.
    ASSERT_TRUE(rig.nodes->updateNode("src", "src", "127.0.0.1", 9000, "", ""));
    ASSERT_TRUE(tvq::test::eventually([&] { return rig.rule(id).subscribeError.empty(); }));
    EXPECT_TRUE(rig.rule(twin).subscribeError.empty());
    EXPECT_TRUE(rig.store->subscribes()[0].subscribeError.empty());
    EXPECT_EQ(dataPointJson(rig.rule(id)).find("subscribeError"), std::string::npos);
    {
        std::lock_guard<std::mutex> lock(heardMutex);
        EXPECT_EQ(heard.back(), "");
    }
}

// A node that refuses without a reason of its own keeps the plain log line, and the entry says
// which kind refused.
TEST(SubscriptionManager, ARefusalWithoutReasonNamesTheKind) {
    Rig rig;
    rig.addNode("src")->setSubscribeResult(false);
    const std::string id = rig.addRule("Gain", "node://dst/level");
    EXPECT_TRUE(rig.log.contains("Plugin 'fake' does not support subscribe (path=/in)"));
    EXPECT_EQ(rig.rule(id).subscribeError, "the fake node does not take subscriptions for this path");
}

namespace {

bool ready(std::future<void>& call) { return call.wait_for(kHangDeadline) == std::future_status::ready; }

std::string storeValue(Rig& rig, const std::string& id) {
    DataPoint dp;
    EXPECT_TRUE(rig.store->find(Kind::Store, id, dp)) << id;
    return valueText(dp.value);
}

} // namespace

// A node whose subscribe takes long (an Ember+ console reading its whole tree) holds up no other
// source: adds and removes on other nodes, and a node event, complete while it still waits.
TEST(SubscriptionManager, ASlowSubscribeHoldsUpNoOtherSource) {
    Rig rig;
    // The nodes' own add events are handled first (the worker would otherwise make the slow
    // subscribe itself, which is this test's held call, not the one below).
    rig.store->upsert(Kind::Store, "warm", "node", "other", "/w", Poco::Dynamic::Var());
    for (const char* id : {"slow", "other"}) ASSERT_TRUE(rig.nodes->addNodeWithId(id, "fake", id, "127.0.0.1", 9000, "", ""));
    auto slow = rig.fakes.node("slow");
    auto other = rig.fakes.node("other");
    ASSERT_TRUE(rig.log.waitFor("Node other added: 1 of 1 source subscription(s) established"));
    slow->holdSubscribes();
    auto held = std::async(std::launch::async, [&] {
        rig.store->upsert(Kind::Store, "slow", "node", "slow", "/a", Poco::Dynamic::Var());
    });
    ASSERT_TRUE(slow->waitForHeldSubscribes(1, kHangDeadline));

    auto meanwhile = std::async(std::launch::async, [&] {
        const std::string a = rig.store->upsert(Kind::Store, "other a", "node", "other", "/a", Poco::Dynamic::Var());
        rig.store->upsert(Kind::Store, "other b", "node", "other", "/b", Poco::Dynamic::Var());
        rig.store->remove(Kind::Store, a);
        rig.store->upsert(Kind::Store, "third", "node", "third", "/c", Poco::Dynamic::Var());
        EXPECT_TRUE(rig.nodes->addNodeWithId("third", "fake", "third", "127.0.0.1", 9000, "", ""));
    });
    ASSERT_TRUE(ready(meanwhile)) << "held up by the slow node's subscribe";
    ASSERT_TRUE(rig.log.waitFor("Node third added: 1 of 1 source subscription(s) established"));
    EXPECT_EQ(other->subscribedPaths(), (std::vector<std::string>{"/b", "/w"}));
    EXPECT_EQ(held.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the slow subscribe still waits";

    slow->releaseSubscribes();
    ASSERT_TRUE(ready(held));
    EXPECT_TRUE(rig.log.contains("Subscribed: node://slow/a"));
    ASSERT_TRUE(slow->publish("/a", "1"));
}

// Adds and removes of one parameter that meet its slow subscribe: the node holds exactly one
// subscription while a source uses it and none after the last one left, and every source still
// there gets the values.
TEST(SubscriptionManager, AddsAndRemovesMeetingASlowSubscribeStayConsistent) {
    struct Case {
        const char* what;
        // while the first source's subscribe is held: remove it (by name), add these
        bool removeFirst;
        std::vector<std::pair<std::string, std::string>> addedMeanwhile; // name, protocol
        std::vector<std::string> receiving; // names that get the value afterwards
    };
    const Case cases[] = {
        {"a second source of the parameter shares the subscribe under way", false, {{"by address", "udp"}},
         {"first", "by address"}},
        {"the only source removed meanwhile", true, {}, {}},
        {"removed while another source joined", true, {{"by address", "udp"}}, {"by address"}},
        {"removed and made again", true, {{"again", "node"}}, {"again"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // The node's add event is handled first: its pass over the sources would otherwise
        // race the adds and removes below with a copy of the source list of its own.
        rig.store->upsert(Kind::Store, "warm", "node", "u1", "/w", Poco::Dynamic::Var());
        ASSERT_TRUE(rig.nodes->addNodeWithId("u1", "fake-udp", "u1", "10.0.0.7", 8000, "", ""));
        ASSERT_TRUE(rig.log.waitFor("Node u1 added: 1 of 1 source subscription(s) established"));
        auto node = rig.fakes.node("u1");
        node->holdSubscribes();
        std::map<std::string, std::string> ids;
        std::mutex idsMutex;
        auto add = [&](const std::string& name, const std::string& protocol) {
            const std::string id = rig.store->upsert(Kind::Store, name, protocol,
                                                     protocol == "udp" ? "10.0.0.7:8000" : "u1", "/a",
                                                     Poco::Dynamic::Var());
            std::lock_guard<std::mutex> lock(idsMutex);
            ids[name] = id;
        };
        auto first = std::async(std::launch::async, [&] { add("first", "node"); });
        ASSERT_TRUE(node->waitForHeldSubscribes(1, kHangDeadline));
        if (c.removeFirst) {
            std::string id; // the store holds it before it calls the manager
            for (const DataPoint& dp : rig.store->stores())
                if (dp.name == "first") id = dp.id.toString();
            ASSERT_FALSE(id.empty());
            ASSERT_TRUE(rig.store->remove(Kind::Store, id));
        }
        std::vector<std::future<void>> meanwhile;
        for (const auto& [name, protocol] : c.addedMeanwhile)
            meanwhile.push_back(
                std::async(std::launch::async, [&, name = name, protocol = protocol] { add(name, protocol); }));
        node->releaseSubscribes();
        ASSERT_TRUE(ready(first));
        for (auto& call : meanwhile) ASSERT_TRUE(ready(call));

        // However the calls met, the node holds one subscription while a source uses the
        // parameter and none otherwise, and never got two at once.
        const bool used = !c.receiving.empty();
        auto calls = [](const std::vector<std::string>& paths) { return std::count(paths.begin(), paths.end(), "/a"); };
        EXPECT_EQ(calls(node->subscribedPaths()), used ? 1 : 0);
        EXPECT_EQ(calls(node->subscribeCalls()) - calls(node->unsubscribeCalls()), used ? 1 : 0);
        if (!used) EXPECT_EQ(node->unsubscribeCalls(), std::vector<std::string>{"/a"});
        EXPECT_EQ(node->publish("/a", "5"), used);
        for (const std::string& name : c.receiving) EXPECT_EQ(storeValue(rig, ids[name]), "5") << name;

        // Whatever happened meanwhile, the sources left can go and come as usual.
        for (const DataPoint& dp : rig.store->stores()) ASSERT_TRUE(rig.store->remove(Kind::Store, dp.id.toString()));
        EXPECT_TRUE(node->subscribedPaths().empty());
        add("later", "node");
        ASSERT_TRUE(node->publish("/a", "6"));
        EXPECT_EQ(storeValue(rig, ids["later"]), "6");
    }
}

namespace {

// A rig whose node "src" is added and its add event handled: the sources added next are
// subscribed by the calls the test makes, not by that event's pass.
std::shared_ptr<FakeNode> addSourceNode(Rig& rig) {
    rig.store->upsert(Kind::Store, "warm", "node", "src", "/w", Poco::Dynamic::Var());
    EXPECT_TRUE(rig.nodes->addNodeWithId("src", "fake", "src", "127.0.0.1", 9000, "", ""));
    EXPECT_TRUE(rig.log.waitFor("Node src added: 1 of 1 source subscription(s) established"));
    return rig.fakes.node("src");
}

} // namespace

// A subscribe that could not be made is owed, not given up: deferred past the device's bound of
// waiting callers, not answered by the device in time, or its node away. The caller is told so;
// the entry shows no error meanwhile; the manager makes it on a thread of its own, paced, once
// the device answers, exactly once.
TEST(SubscriptionManager, AnOwedSubscribeIsMadeOnceTheDeviceAnswers) {
    enum class Way { Deferred, TimedOut, NodeAway };
    struct Case {
        const char* what;
        Way way;
        const char* nodeSays; // every try of the node until it answers
        const char* told;     // what the caller's route reads
    };
    const Case cases[] = {
        {"deferred past the device's bound, then not answered", Way::Deferred, "'/in' not looked up: Timeout",
         "busy: 1 requests wait on this device already (at most 1); try again shortly - the data point is stored "
         "and is subscribed once the device has room"},
        {"timed out", Way::TimedOut, "'/in' not looked up: Timeout: no GetDirectory reply within 12 s",
         "'/in' not looked up: Timeout: no GetDirectory reply within 12 s - the data point is stored and is "
         "subscribed once the device answers"},
        {"node away", Way::NodeAway, "the node is not connected",
         "the node is not connected - the data point is stored and is subscribed once the device answers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        auto node = addSourceNode(rig);
        node->setSubscribeResult(false, c.nodeSays, true);
        std::string id;
        std::string told;
        {
            test::CountingPlace place; // an HTTP worker, as the store route's
            std::optional<WorkerPlace::Scope> worker;
            std::optional<test::DeviceFlood> flood;
            if (c.way == Way::Deferred) {
                worker.emplace(place);
                flood.emplace(node.get());
                ASSERT_TRUE(*flood);
            }
            const SubscribeDeferral deferral;
            id = rig.store->upsert(Kind::Store, "gain", "node", "src", "/in", Poco::Dynamic::Var());
            told = deferral.reason();
        }
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(rig.store->subscribeError("node", "src", "/in"), "") << "owed, not refused";
        ASSERT_TRUE(tvq::test::eventually([&] { return node->retriedSubscribes() >= 1; })) << "never tried again";
        EXPECT_TRUE(rig.log.contains("Subscribe: node://src/in owed until the device answers"));
        EXPECT_FALSE(rig.log.contains("Subscribed: node://src/in"));

        if (c.way == Way::NodeAway) {
            // The node connects again (here: replaced by one that takes the path).
            ASSERT_TRUE(rig.nodes->updateNode("src", "src", "127.0.0.1", 9000, "", ""));
            node = rig.fakes.node("src");
        } else {
            node->setSubscribeResult(true); // the console answers
        }
        ASSERT_TRUE(rig.log.waitFor("Subscribed: node://src/in"));
        ASSERT_TRUE(node->publish("/in", "7"));
        EXPECT_EQ(storeValue(rig, id), "7");
        const auto paths = node->subscribedPaths();
        EXPECT_EQ(std::count(paths.begin(), paths.end(), "/in"), 1);
        EXPECT_EQ(rig.store->subscribeError("node", "src", "/in"), "");
        EXPECT_EQ(rig.log.count("Subscribed: node://src/in"), 1u) << "subscribed twice";
    }
}

// Only the node's own refusal (the path does not exist) gives a source up, with its reason.
TEST(SubscriptionManager, APathTheDeviceLacksIsNotOwed) {
    Rig rig;
    auto node = addSourceNode(rig);
    node->setSubscribeResult(false, "'/in' not found on device: no entry of that name on the device");
    const SubscribeDeferral deferral;
    rig.store->upsert(Kind::Store, "gain", "node", "src", "/in", Poco::Dynamic::Var());
    EXPECT_EQ(deferral.reason(), "");
    EXPECT_EQ(rig.store->subscribeError("node", "src", "/in"),
              "'/in' not found on device: no entry of that name on the device");
    EXPECT_FALSE(rig.log.contains("owed until the device answers"));
}

// A source removed while owed owes nothing: the device's line goes on without it.
TEST(SubscriptionManager, ARemovedSourceDropsWhatItOwed) {
    Rig rig;
    auto node = addSourceNode(rig);
    node->setSubscribeResult(false, "'/x' not looked up: Timeout", true);
    const std::string gone = rig.store->upsert(Kind::Store, "gone", "node", "src", "/gone", Poco::Dynamic::Var());
    rig.store->upsert(Kind::Store, "kept", "node", "src", "/kept", Poco::Dynamic::Var());
    ASSERT_TRUE(rig.log.contains("Subscribe: node://src/gone owed until the device answers"));
    ASSERT_TRUE(rig.store->remove(Kind::Store, gone));
    node->setSubscribeResult(true);
    ASSERT_TRUE(rig.log.waitFor("Subscribed: node://src/kept"));
    EXPECT_EQ(node->subscribedPaths(), (std::vector<std::string>{"/kept", "/w"}));
    EXPECT_FALSE(rig.log.contains("Subscribed: node://src/gone"));
}
