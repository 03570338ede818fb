/*
 * Checks what a connected browser receives when something changes in the services behind the live
 * bridges. In the tests with a browser, a Hub is set up, a Browser connects, drops its welcome and
 * is waited for with waitForSize(1); then a change is made and the JSON text read back through
 * nextOfType. That order matters: an event sent before the hub counts the browser could miss it.
 * The last test has no browser and checks which stored setting makes the restore callback run.
 */
#include "service/live/LiveBridges.h"

#include "facility/DiscoveryService.h"
#include "facility/LivewireController.h"
#include "storage/Database.h"
#include "support/FakeNode.h"
#include "support/LogCapture.h"
#include "support/NetNamespace.h"
#include "support/WsTestHub.h"

#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

using namespace tvq;
using tvq::test::Browser;
using tvq::test::FakeNodeKinds;
using tvq::test::Hub;

namespace {

// Reads messages until one of `type` (holding `part`, when given) arrives.
std::string nextOfType(Browser& b, const std::string& type, const std::string& part = "") {
    // Messages passed over are gone, so callers have to ask for types in the order they arrive.
    // The limit of 50 keeps a steady stream of other messages from holding the search for ever.
    for (int i = 0; i < 50; ++i) {
        const std::string text = b.frame();
        // The search relies on compact JSON, with no space after the colon. An empty part is found
        // at position 0 of any text, so leaving it out filters by type alone.
        if (text.find("\"type\":\"" + type + "\"") != std::string::npos && text.find(part) != std::string::npos)
            return text;
    }
    return {};
}

} // namespace

TEST(LiveBridges, StoreNodeSyslogAndDanteEventsReachTheBrowser) {
    // The running Dante controller browses mDNS: only inside a network of the test's own.
    test::NetNamespace ns;
    // Entered before the hub exists, because a socket stays in the network namespace it was
    // created in.
    if (!ns.enter()) GTEST_SKIP() << ns.error();
    Hub hub;
    test::LogCapture log;
    FakeNodeKinds fakes;
    // With connects held back, the node stays in connecting until the test lets it go on, so both
    // states can be read one after the other.
    fakes.setHoldConnects("fake", true);
    NodeManager nodes(log.logger(), fakes.kinds());
    installLiveBridges(hub.registry, *hub.store, nodes, &hub.syslog, &hub.dante);

    Browser b(hub.port());
    b.skipWelcome();
    ASSERT_TRUE(hub.waitForSize(1));

    // The upsert sets 7 and the ingest changes the same key to 8. Waiting for the 8 passes over an
    // update that still carries the 7.
    hub.store->upsert(ValueStore::Kind::Store, "level", "udp", "10.0.0.1:1", "/x", Poco::Dynamic::Var(std::string("7")));
    hub.store->ingest("udp", "10.0.0.1:1", "/x", Poco::Dynamic::Var(std::string("8")));
    EXPECT_NE(nextOfType(b, "tolvareen.store.update", "\"value\":\"8\""), "");

    ASSERT_TRUE(nodes.addNode("n1", "fake", "n1", "h", 1, "", ""));
    EXPECT_EQ(nextOfType(b, "tolvareen.node.state"),
              R"({"payload":{"id":"n1","state":"connecting"},"type":"tolvareen.node.state"})");
    fakes.node("n1")->releaseConnects();
    EXPECT_EQ(nextOfType(b, "tolvareen.node.state"),
              R"({"payload":{"id":"n1","state":"connected"},"type":"tolvareen.node.state"})");

    hub.syslog.logInternal("info", "rule", "hello");
    EXPECT_NE(nextOfType(b, "tolvareen.syslog.entry").find("\"message\":\"hello\""), std::string::npos);

    hub.dante.start();
    // True means just that the request was taken: nothing named rx answers here, and the failure
    // comes later as a result message.
    ASSERT_TRUE(hub.dante.subscribe("rx", "1", "tx", "2"));
    const std::string result = nextOfType(b, "tolvareen.dante.result");
    EXPECT_NE(result.find("\"rxDevice\":\"rx\""), std::string::npos) << result;
    EXPECT_NE(result.find("\"ok\":false"), std::string::npos) << result;
    // When and who: browsers show them with each outcome.
    EXPECT_NE(result.find("\"origin\":\"user\""), std::string::npos) << result;
    EXPECT_NE(result.find("\"rxAnswered\":false"), std::string::npos) << result;
    EXPECT_NE(result.find("\"ts\":"), std::string::npos) << result;
    EXPECT_EQ(result.find("\"ts\":0"), std::string::npos) << result;
    hub.dante.stop();
    nodes.disconnectAll();
}

TEST(LiveBridges, PollerSendsDeviceListsAndStopsPromptly) {
    Hub hub;
    Browser b(hub.port());
    b.skipWelcome();
    ASSERT_TRUE(hub.waitForSize(1));
    DevicePoller poller(hub.registry, &hub.dante);
    poller.start();
    EXPECT_EQ(nextOfType(b, "tolvareen.dante.devices"), R"({"payload":{"devices":[]},"type":"tolvareen.dante.devices"})");
    EXPECT_EQ(nextOfType(b, "tolvareen.ravenna.devices"),
              R"({"payload":{"devices":[]},"type":"tolvareen.ravenna.devices"})");
    // The poller is in its 5 s pause: the stop ends it rather than waiting it out.
    const auto before = std::chrono::steady_clock::now();
    poller.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
}

TEST(LiveBridges, DiscoveryPacketsAndTheLivewireListReachTheBrowser) {
    Hub hub;
    test::LogCapture log;
    DiscoveryService discovery(log.logger());
    installDiscoveryBridge(hub.registry, discovery);
    LivewireController livewire(log.logger());
    Browser b(hub.port());
    b.skipWelcome();
    ASSERT_TRUE(hub.waitForSize(1));

    DiscoveryService::Packet packet;
    packet.ts = 1700000000123;
    packet.peer = "10.0.0.5:9875";
    packet.length = 5;
    packet.summary = "[NEW] (no name)";
    discovery.pushPacket(packet);
    // Fields left unset in the packet still appear: sender, body and preview as empty strings,
    // kind as sap.
    EXPECT_EQ(nextOfType(b, "tolvareen.discovery.packet"),
              R"({"payload":{"body":"","kind":"sap","length":5,"peer":"10.0.0.5:9875","preview":"","sender":"",)"
              R"x("summary":"[NEW] (no name)","ts":1700000000123},"type":"tolvareen.discovery.packet"})x");

    // One advertised device, then the poller's list.
    const uint8_t ad[] = {3, 0, 2, 6, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 'I', 'N', 'F', 'O', 0, 2,
                          'A', 'D', 'V', 'T', 7, 2,
                          'T', 'E', 'R', 'M', 6, 0, 15, 0, 0, 0, 0, 0, 1, 'I', 'N', 'I', 'P', 1, 10, 0, 0, 9};
    ASSERT_TRUE(livewire.parseAdvd(ad, sizeof ad, (10u << 24) | 9u));
    DevicePoller poller(hub.registry, nullptr, &livewire);
    poller.start();
    EXPECT_EQ(nextOfType(b, "tolvareen.livewire.devices"),
              R"({"payload":{"devices":[{"destinations":[],"devName":"","hwid":0,"ip":"10.0.0.9","lwrpOk":false,)"
              R"("model":"","name":"10.0.0.9","numDest":0,"numSources":0,"product":"","sources":[]}]},)"
              R"("type":"tolvareen.livewire.devices"})");
    poller.stop();
}

TEST(LiveBridges, OnlyTheSettingOneRestoresADiscoveryListener) {
    test::LogCapture log;
    Poco::TemporaryFile file;
    Database db(file.path(), log.logger());
    db.open();
    std::vector<bool> calls;
    auto record = [&](bool on) { calls.push_back(on); };
    restoreDiscoveryListener(db, "sap", record);
    db.setSetting("discovery.sap", "true");
    restoreDiscoveryListener(db, "sap", record);
    // First nothing was stored, then the word true: neither counts as on, and the callback is not
    // run at all, not even with false.
    EXPECT_TRUE(calls.empty());
    db.setSetting("discovery.livewire", "1");
    restoreDiscoveryListener(db, "livewire", record);
    EXPECT_EQ(calls, std::vector<bool>{true});
}
