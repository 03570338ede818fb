/*
 * Tests the Livewire controller in two stages. The first feeds hand-built advertisements straight
 * into parseAdvd and checks the device table, its expiry, its sorting and its JSON, with no socket
 * and, where time matters, a clock moved by hand. The second runs against a peer host on the test
 * network, where the controller sends its queries, reads destinations with lwrpPass and changes
 * them with route. A device has to be advertised before it can be polled or routed, so those tests
 * feed an advertisement carrying the peer's address first.
 */
#include "facility/LivewireController.h"

#include "AdvdBuilder.h"
#include "FacilityNetwork.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tvq {
namespace {

using namespace test;

const bool networkInstalled = FacilityNetworkEnvironment::install();

constexpr uint32_t kIp = 0xC0A80114; // 192.168.1.20

// The counter is shared with the function handed to the controller, so it lives as long as either
// of them. It is atomic because a started controller may read it from another thread while the
// test advances it.
struct ManualClock {
    std::shared_ptr<std::atomic<int64_t>> ms = std::make_shared<std::atomic<int64_t>>(1000000);
    LivewireController::Clock fn() const {
        auto t = ms;
        return [t] { return t->load(); };
    }
    void advance(int64_t by) { *ms += by; }
};

// Returns what parseAdvd reports: whether the advertisement changed the table. The default sender
// equals the address most datagrams here name, which parseAdvd requires.
bool feed(LivewireController& lw, const Bytes& d, uint32_t from = kIp) { return lw.parseAdvd(d.data(), d.size(), from); }

TEST(LivewireController, LearnsDevicesFromAdvertisements) {
    LogCapture log;
    LivewireController lw(log.logger());
    // A short advertisement first: the device exists without sources.
    EXPECT_TRUE(feed(lw, datagram({u8("ADVT", 2), term(kIp, 5, "")})));
    // An empty name in the advertisement leaves the dotted address as the device's name.
    auto list = lw.devices();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "192.168.1.20");
    EXPECT_EQ(list[0].ip, "192.168.1.20");
    EXPECT_EQ(list[0].advVersion, 5u);
    EXPECT_TRUE(list[0].sources.empty());

    // The steps run in order on one controller, so each expectation builds on the state left by
    // the step before. Reordering them changes the results. Blanks after a name are trimmed, and
    // an empty name keeps the one already known.
    struct Step {
        Bytes datagram;
        bool changed;
        const char* name;
        size_t sources;
    } steps[] = {
        // Sources arrive under the same version: a change all the same.
        {datagram({u8("ADVT", 1), term(kIp, 5, ""), source("S001", 1, 0xEFC00105, 2, "a")}), true, "192.168.1.20", 1},
        {datagram({u8("ADVT", 1), term(kIp, 5, "Studio 1  "), source("S001", 1, 0xEFC00105, 2, "a")}), true, "Studio 1", 1},
        // A new source name under the same version and count is kept quietly.
        {datagram({u8("ADVT", 1), term(kIp, 5, ""), source("S001", 1, 0xEFC00105, 2, "b")}), false, "Studio 1", 1},
        {datagram({u8("ADVT", 1), term(kIp, 6, ""), source("S001", 1, 0xEFC00105, 2, "b")}), true, "Studio 1", 1},
        {datagram({u8("ADVT", 2), term(kIp, 9, "")}), false, "Studio 1", 1},
        {datagram({u8("ADVT", 1), term(kIp, 6, "")}), true, "Studio 1", 0},
    };
    // The last two steps show the difference between the types: type 2 without sources leaves the
    // list alone, while type 1 without sources empties it.
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(feed(lw, steps[i].datagram), steps[i].changed) << "step " << i;
        list = lw.devices();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].name, steps[i].name) << "step " << i;
        EXPECT_EQ(list[0].sources.size(), steps[i].sources) << "step " << i;
    }
    EXPECT_EQ(lw.devices()[0].advVersion, 6u);
}

TEST(LivewireController, BelievesADeviceOnlyAboutItsOwnAddress) {
    LogCapture log;
    LivewireController lw(log.logger());
    // The datagram names kIp but comes from the next address, so it is refused and no entry is
    // made.
    EXPECT_FALSE(feed(lw, datagram({u8("ADVT", 1), term(kIp, 1, "Forged")}), kIp + 1));
    EXPECT_TRUE(lw.devices().empty());
    // The sender is the usual one here, so it is the content that gets refused.
    EXPECT_FALSE(feed(lw, Bytes(21, 0)));
}

TEST(LivewireController, ForgetsSilentDevicesAfter90Seconds) {
    LogCapture log;
    ManualClock clock;
    LivewireController lw(log.logger(), clock.fn());
    int notified = 0;
    lw.addListener([&] { ++notified; });
    feed(lw, datagram({u8("ADVT", 2), term(kIp, 1, "a")}));
    feed(lw, datagram({u8("ADVT", 2), term(kIp + 1, 1, "b")}), kIp + 1);
    // The limit is exclusive: a device last heard exactly 90000 ms ago stays, and one more
    // millisecond removes it. The feeds above called no listener, so the count is still 0.
    clock.advance(90000);
    lw.expireDevices();
    EXPECT_EQ(lw.devices().size(), 2u);
    EXPECT_EQ(notified, 0);
    // Hearing "b" again restarts its time. After the next millisecond "a" is 90001 ms old and
    // goes, while "b" is 1 ms old and stays.
    feed(lw, datagram({u8("ADVT", 2), term(kIp + 1, 1, "b")}), kIp + 1);
    clock.advance(1);
    lw.expireDevices();
    ASSERT_EQ(lw.devices().size(), 1u);
    EXPECT_EQ(lw.devices()[0].name, "b");
    EXPECT_EQ(notified, 1);
    // Now "b" is 90002 ms old. Each pass that removes something notifies once, which brings the
    // count to 2.
    clock.advance(90001);
    lw.expireDevices();
    EXPECT_TRUE(lw.devices().empty());
    EXPECT_EQ(notified, 2);
}

TEST(LivewireController, SortsByNameAndWritesJson) {
    LogCapture log;
    LivewireController lw(log.logger());
    EXPECT_TRUE(lw.devices().empty());
    const char* names[] = {"b", "A", "B"};
    // The version and the source number are above the signed 32-bit range, so the JSON below also
    // shows that they are written unsigned.
    for (uint32_t i = 0; i < 3; ++i)
        feed(lw, datagram({u8("ADVT", 1), term(kIp + i, 4294967295u, names[i]),
                           source("S001", 4000000000u, 0xEFC00105, 4, "x")}),
             kIp + i);
    const auto list = lw.devices();
    ASSERT_EQ(list.size(), 3u);
    // Upper case sorts before lower case, as in byte order, so "B" precedes "b" although "b" was
    // heard first.
    EXPECT_EQ(list[0].name, "A");
    EXPECT_EQ(list[1].name, "B");
    EXPECT_EQ(list[2].name, "b");
    auto rest = LivewireController::deviceToJson(list[0], true);
    auto ws = LivewireController::deviceToJson(list[0], false);
    std::ostringstream restText, wsText;
    rest->stringify(restText);
    ws->stringify(wsText);
    EXPECT_EQ(wsText.str(),
              R"({"destinations":[],"devName":"","hwid":4660,"ip":"192.168.1.21","lwrpOk":false,"model":"","name":"A",)"
              R"("numDest":0,"numSources":2,"product":"","sources":[{"channel":261,"channels":8,"name":"x",)"
              R"("psid":4000000000,"streamIp":"239.192.1.5"}]})");
    EXPECT_NE(restText.str().find(R"("advVersion":4294967295)"), std::string::npos) << restText.str();
    EXPECT_NE(restText.str().find(R"("sxxx":"S001")"), std::string::npos);
}

TEST(LivewireController, RouteRefusesBadRequestsWithoutConnecting) {
    LogCapture log;
    LivewireController lw(log.logger());
    // With "Desk" known, the refusals that name it below come from the destination number or the
    // address, not from a failed lookup.
    feed(lw, datagram({u8("ADVT", 2), term(kIp, 1, "Desk")}));
    EXPECT_FALSE(lw.route("Desk", 0, "239.192.1.5"));
    EXPECT_FALSE(lw.route("", 3, "239.192.1.5"));
    EXPECT_FALSE(lw.route("Nobody", 3, "239.192.1.5"));
    EXPECT_FALSE(lw.route("Desk", 3, "abc"));
    EXPECT_FALSE(lw.route("Desk", 3, "ff0e::1"));
    // The address is sent inside a quoted field, so a quote within it would end that field early
    // and must be refused.
    EXPECT_FALSE(lw.route("Desk", 3, "239.192.1.5\" x"));
    EXPECT_FALSE(log.contains("route DST"));
}

// Everything below talks to the peer host over the veth pair.

TEST(LivewireController, AsksForAdvertisementsEvery12Seconds) {
    TVQ_NEEDS_FACILITY_NETWORK();
    auto peer = FacilityNetwork::startPeer();
    ASSERT_TRUE(peer);
    LogCapture log;
    ManualClock clock;
    LivewireController lw(log.logger(), clock.fn());
    ASSERT_TRUE(lw.start());
    // Starting a running controller succeeds and sends no further query, as the count of one below
    // confirms.
    EXPECT_TRUE(lw.start());
    ASSERT_TRUE(peer->waitFor("READ 4000", 1));
    ASSERT_TRUE(peer->waitFor("READ 4001", 1));
    // The same query goes to ports 4000 and 4001. The header ends in a counter that starts at
    // 00001001 and reads 00001002 in the second query.
    const std::string first = "0300020700001001" + std::string(16, '0') + "52454144" + "0001" + "41445644" + "0701";
    EXPECT_EQ(peer->linesStartingWith("READ 4001")[0], "READ 4001 " + first);
    EXPECT_EQ(peer->linesStartingWith("READ 4000")[0], "READ 4000 " + first);
    EXPECT_TRUE(log.contains("LivewireController: advd listening on 239.192.255.3:4001 (joined on 1 iface(s))"));
    // No second query before 12 s have passed on the controller's clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    // Real time has passed but the manual clock has not moved, so no query is due; advancing it by
    // exactly 12000 ms is enough for the next.
    EXPECT_EQ(peer->linesStartingWith("READ 4001").size(), 1u);
    clock.advance(12000);
    ASSERT_TRUE(peer->waitFor("READ 4001", 2));
    EXPECT_NE(peer->linesStartingWith("READ 4001")[1].find("00001002"), std::string::npos);

    // The peer's advertisement fills the table.
    peer->send("lwadv 10.78.0.2 Peer_Node 3 2");
    ASSERT_TRUE(eventually([&] { return lw.devices().size() == 1; }));
    const auto device = lw.devices()[0];
    EXPECT_EQ(device.name, "Peer Node");
    EXPECT_EQ(device.ip, "10.78.0.2");
    ASSERT_EQ(device.sources.size(), 2u);
    EXPECT_EQ(device.sources[1].streamIp, "239.192.1.2");
    EXPECT_EQ(device.sources[1].channel, 258);
    // One naming another address is not believed.
    peer->send("lwadv 10.78.0.9 Forged 1 1");
    // The count includes the first advertisement, so 2 means the forged one was sent; the pause
    // leaves time for it to be processed.
    ASSERT_TRUE(peer->waitFor("SENT lwadv", 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(lw.devices().size(), 1u);
    lw.stop();
}

TEST(LivewireController, QueryFromAnInterfaceNoHostHoldsLeavesByDefault) {
    TVQ_NEEDS_FACILITY_NETWORK();
    auto peer = FacilityNetwork::startPeer();
    ASSERT_TRUE(peer);
    LogCapture log;
    LivewireController lw(log.logger());
    // No interface holds this address, yet the query must still go out. The multicast route set up
    // on the veth pair carries it to the peer.
    lw.setInterface("10.99.99.99");
    lw.sendAdvdRead();
    EXPECT_TRUE(peer->waitFor("READ 4001", 1));
    lw.setInterface(FacilityNetwork::localAddress);
    lw.sendAdvdRead();
    EXPECT_TRUE(peer->waitFor("READ 4001", 2));
}

TEST(LivewireController, ReadsDestinationsAndRoutesOverLwrp) {
    TVQ_NEEDS_FACILITY_NETWORK();
    auto peer = FacilityNetwork::startPeer();
    ASSERT_TRUE(peer);
    LogCapture log;
    LivewireController lw(log.logger());
    lw.setPassword("secret");
    // The address must be the peer's, because the controller connects to the advertised address
    // for the routing protocol.
    const Bytes ad = datagram({u8("ADVT", 2), term(FacilityNetwork::peerNumber, 1, "Desk")});
    ASSERT_TRUE(lw.parseAdvd(ad.data(), ad.size(), FacilityNetwork::peerNumber));

    // True means the pass changed something in the table, here the first answer from the device.
    EXPECT_TRUE(lw.lwrpPass());
    auto device = lw.devices()[0];
    EXPECT_TRUE(device.lwrpOk);
    EXPECT_EQ(device.devName, "Peer Node");
    EXPECT_EQ(device.product, "Peer Node");
    EXPECT_EQ(device.model, "P1");
    EXPECT_EQ(device.numDest, 2);
    ASSERT_EQ(device.destinations.size(), 2u);
    EXPECT_EQ(device.destinations[0].sourceIp, "239.192.1.5");
    EXPECT_EQ(device.destinations[0].channel, 261);
    EXPECT_EQ(device.destinations[1].name, "Out 2");
    EXPECT_FALSE(lw.lwrpPass()); // the same answer again changes nothing

    // Route by the routing protocol's device name, then unroute.
    EXPECT_TRUE(lw.route("Peer Node", 3, "239.192.1.5"));
    ASSERT_TRUE(peer->waitFor("LWRP DST 3", 1));
    EXPECT_EQ(peer->linesStartingWith("LWRP LOGIN").back(), "LWRP LOGIN secret");
    EXPECT_EQ(peer->linesStartingWith("LWRP DST 3").back(), "LWRP DST 3 ADDR:\"rtp://239.192.1.5:5004\"");
    EXPECT_TRUE(log.contains("LivewireController: route DST 3 on 10.78.0.2 -> rtp://239.192.1.5:5004"));
    // The password does go to the device in the LOGIN line, but it must not appear in the log.
    EXPECT_FALSE(log.contains("secret"));
    // An empty address clears the destination: the device gets an empty ADDR field instead of an
    // rtp address. This call finds the device by its advertised name.
    EXPECT_TRUE(lw.route("Desk", 4, ""));
    ASSERT_TRUE(peer->waitFor("LWRP DST 4", 1));
    EXPECT_EQ(peer->linesStartingWith("LWRP DST 4").back(), "LWRP DST 4 ADDR:\"\"");
    EXPECT_TRUE(log.contains("LivewireController: route DST 4 on 10.78.0.2 (unroute)"));

    // A refusal is a failure; a device that never answers is not.
    peer->send("lwrp error");
    // Waiting for the confirmation makes sure the peer has switched its behaviour before the next
    // route reaches it.
    ASSERT_TRUE(peer->waitFor("SENT lwrp", 1));
    EXPECT_FALSE(lw.route("Desk", 5, "239.192.1.6"));
    peer->send("lwrp silent");
    ASSERT_TRUE(peer->waitFor("SENT lwrp", 2));
    EXPECT_TRUE(lw.route("Desk", 6, "239.192.1.6"));

    // A device that stops answering reports one change and keeps what it said last.
    peer->send("lwrp mute");
    ASSERT_TRUE(peer->waitFor("SENT lwrp", 3));
    EXPECT_TRUE(lw.lwrpPass());
    EXPECT_FALSE(lw.lwrpPass());
    // The list is a snapshot, so it has to be fetched again to see the lost connection.
    device = lw.devices()[0];
    EXPECT_FALSE(device.lwrpOk);
    EXPECT_EQ(device.destinations.size(), 2u);
    EXPECT_EQ(device.devName, "Peer Node");
}

TEST(LivewireController, DeadDeviceFailsTheRoute) {
    TVQ_NEEDS_FACILITY_NETWORK();
    LogCapture log;
    LivewireController lw(log.logger());
    // No peer runs: nothing listens on port 93 there.
    const Bytes ad = datagram({u8("ADVT", 2), term(FacilityNetwork::peerNumber, 1, "Desk")});
    ASSERT_TRUE(lw.parseAdvd(ad.data(), ad.size(), FacilityNetwork::peerNumber));
    EXPECT_FALSE(lw.route("Desk", 1, "239.192.1.5"));
    // The device was never reached, so its lwrpOk was already false; another failure changes
    // nothing and the pass returns false.
    EXPECT_FALSE(lw.lwrpPass());
    EXPECT_FALSE(lw.devices()[0].lwrpOk);
}

}  // namespace
}  // namespace tvq
