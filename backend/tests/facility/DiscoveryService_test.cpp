/*
 * Exercises the discovery packet log from both ends: packets pushed by hand, and announcements
 * sent by a peer host over the test network. A packet goes into a bounded ring, read newest first,
 * and to the listeners in turn. The network tests first wait for the log line that reports the
 * multicast join, then start the peer and poll a collecting listener, because delivery is
 * asynchronous. They are skipped where the network namespace could not be made.
 */
#include "facility/DiscoveryService.h"

#include "FacilityNetwork.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace tvq {
namespace {

using test::FacilityNetwork;

// The initializer runs before main, so the environment is registered before the tests start; its
// SetUp must move the process into the namespace while no test has started a thread.
const bool networkInstalled = test::FacilityNetworkEnvironment::install();

// The timestamp doubles as the packet's identity, so the ring test can tell which packets survived
// and in what order.
DiscoveryService::Packet numbered(int i) {
    DiscoveryService::Packet p;
    p.ts = i;
    p.peer = "10.0.0.1:9875";
    p.summary = std::to_string(i);
    return p;
}

TEST(DiscoveryService, RingKeepsTheNewest512) {
    test::LogCapture log;
    DiscoveryService discovery(log.logger());
    for (int i = 1; i <= 10; ++i) discovery.pushPacket(numbered(i));
    auto recent = discovery.recentPackets(256);
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front().ts, 10);
    EXPECT_EQ(recent.back().ts, 1);
    // With 513 packets pushed into 512 places only packet 1 is dropped, so the newest is 513 and
    // the oldest is 2. Asking for 1000 returns just the 512 held.
    for (int i = 11; i <= 513; ++i) discovery.pushPacket(numbered(i));
    recent = discovery.recentPackets(1000);
    ASSERT_EQ(recent.size(), 512u);
    EXPECT_EQ(recent.front().ts, 513);
    EXPECT_EQ(recent.back().ts, 2);
    EXPECT_EQ(discovery.recentPackets(3).size(), 3u);
    discovery.clear();
    EXPECT_TRUE(discovery.recentPackets(256).empty());
}

TEST(DiscoveryService, ListenersGetEveryPacketEvenWhenOneThrows) {
    test::LogCapture log;
    DiscoveryService discovery(log.logger());
    int got = 0;
    // The throwing listener is added first, so the counter reaches 2 only if its exception is
    // caught for each packet and the loop goes on to the next listener.
    EXPECT_EQ(discovery.addPacketListener([](const DiscoveryService::Packet&) { throw std::runtime_error("x"); }), 1u);
    EXPECT_EQ(discovery.addPacketListener([&](const DiscoveryService::Packet&) { ++got; }), 2u);
    discovery.pushPacket(numbered(1));
    discovery.pushPacket(numbered(2));
    EXPECT_EQ(got, 2);
}

TEST(DiscoveryService, RecordsOfShortAndNamelessDatagrams) {
    // Five bytes are fewer than the eight of a minimal SAP header. The record is still made, with
    // empty texts, and the channel count of 0 is left out of the JSON.
    const uint8_t five[] = {0x20, 0, 0, 0, 0};
    const auto sap = DiscoveryService::sapPacket(five, sizeof five, "10.0.0.9:9875");
    EXPECT_EQ(sap.kind, kDiscoverySap);
    EXPECT_EQ(sap.summary, "[NEW] (no name)");
    EXPECT_EQ(sap.sender, "");
    EXPECT_EQ(sap.body, "");
    EXPECT_EQ(sap.channels, 0);
    EXPECT_EQ(sap.length, 5u);
    auto json = DiscoveryService::packetToJson(sap);
    EXPECT_FALSE(json->has("channels"));
    EXPECT_EQ(json->getValue<std::string>("kind"), "sap");

    // The run "ab" is too short to count as a name, so the sender falls back to the peer address
    // without its port.
    const uint8_t noName[] = {0x01, 'a', 'b', 0x00, 0xFF};
    const auto lw = DiscoveryService::livewirePacket(noName, sizeof noName, "10.0.0.7:4001");
    EXPECT_EQ(lw.sender, "10.0.0.7");
    EXPECT_EQ(lw.summary, "Livewire announce \xE2\x80\x94 10.0.0.7");
    EXPECT_EQ(DiscoveryService::kindName(7), "unknown");
}

TEST(DiscoveryService, MdnsAndDanteHaveNoListener) {
    test::LogCapture log;
    DiscoveryService discovery(log.logger());
    discovery.setMdnsEnabled(true);
    discovery.setDanteEnabled(true);
    EXPECT_FALSE(discovery.mdnsEnabled());
    EXPECT_FALSE(discovery.danteEnabled());
}

// The packets a service hands its listeners, in order.
struct Collected {
    explicit Collected(DiscoveryService& discovery) {
        // The lambda keeps this object's address, so no packet may be delivered after the object
        // is gone.
        discovery.addPacketListener([this](const DiscoveryService::Packet& p) {
            std::lock_guard<std::mutex> lock(mutex);
            packets.push_back(p);
        });
    }
    std::mutex mutex;
    std::vector<DiscoveryService::Packet> packets;
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return packets.size();
    }
    // Returns a copy, since a later push_back may move the vector's storage once the lock is
    // released.
    DiscoveryService::Packet at(size_t i) {
        std::lock_guard<std::mutex> lock(mutex);
        return packets.at(i);
    }
};

TEST(DiscoveryService, SapAnnouncementsFromAnotherHost) {
    TVQ_NEEDS_FACILITY_NETWORK();
    test::LogCapture log;
    DiscoveryService discovery(log.logger());
    Collected got(discovery);
    discovery.setSapEnabled(true);
    discovery.setSapEnabled(true); // a second switch starts no second listener
    // A datagram sent before the group is joined would be lost, so the peer starts only after this
    // line is logged.
    ASSERT_TRUE(test::eventually([&] { return log.contains("SAP listening on 239.255.255.255:9875"); }));
    EXPECT_TRUE(log.contains("(joined on 1 interface(s))"));
    EXPECT_TRUE(discovery.sapEnabled());

    auto peer = FacilityNetwork::startPeer();
    ASSERT_TRUE(peer);
    peer->send("rtp 239.69.1.10"); // the announced stream itself runs beside the announcements
    peer->send("sap Studio_A 239.69.1.10 8");
    peer->send("sap Studio_A 239.69.1.10 8 del typed");
    ASSERT_TRUE(test::eventually([&] { return got.count() >= 2; }));
    const auto added = got.at(0);
    EXPECT_EQ(added.kind, kDiscoverySap);
    EXPECT_EQ(added.summary, "[NEW] Studio A \xE2\x86\x92 239.69.1.10");
    EXPECT_EQ(added.sender, "Studio A");
    EXPECT_EQ(added.channels, 8);
    // The peer's source port varies, so only the start of the text is compared.
    EXPECT_EQ(added.peer.rfind("10.78.0.2:", 0), 0u) << added.peer;
    EXPECT_NE(added.body.find("a=rtpmap:96 L24/48000/8"), std::string::npos);
    const auto removed = got.at(1);
    EXPECT_EQ(removed.summary, "[DEL] Studio A \xE2\x86\x92 239.69.1.10");
    EXPECT_EQ(removed.body, added.body);
    EXPECT_EQ(discovery.recentPackets(256).size(), 2u);

    discovery.setSapEnabled(false);
    EXPECT_FALSE(discovery.sapEnabled());
    peer->send("sap Late 239.69.1.11 2");
    // The count includes the two announcements sent earlier, so 3 proves the late one has left the
    // peer. The pause then gives it time to arrive if a listener were still open.
    ASSERT_TRUE(peer->waitFor("SENT sap", 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(got.count(), 2u);
}

TEST(DiscoveryService, LivewireAnnouncementsBesideTheController) {
    TVQ_NEEDS_FACILITY_NETWORK();
    test::LogCapture log;
    DiscoveryService discovery(log.logger());
    Collected got(discovery);
    discovery.setLivewireEnabled(true);
    ASSERT_TRUE(test::eventually([&] { return log.contains("Livewire listening on 239.192.255.3:4001"); }));
    auto peer = FacilityNetwork::startPeer();
    ASSERT_TRUE(peer);
    peer->send("lwadv 10.78.0.2 Desk_7 1 2");
    ASSERT_TRUE(test::eventually([&] { return got.count() >= 1; }));
    const auto p = got.at(0);
    EXPECT_EQ(p.kind, kDiscoveryLivewire);
    EXPECT_EQ(p.sender, "INFO"); // the first printable run: the message word
    EXPECT_EQ(p.summary, "Livewire announce \xE2\x80\x94 INFO");
    EXPECT_EQ(p.body, "");
    EXPECT_FALSE(p.preview.empty());
    discovery.setLivewireEnabled(false);
}

}  // namespace
}  // namespace tvq
