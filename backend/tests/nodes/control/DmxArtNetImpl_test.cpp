/*
 * Checks the Art-Net packets of DmxArtNetImpl as a UDP peer on loopback receives them, together
 * with the node's tree, state, replies and log. A write through set() or action() changes the
 * levels the node keeps for 512 channels, and a packet with the whole universe then goes out if
 * there is a socket. Levels and sequence number belong to the node and not to the connection, so
 * they carry over from one packet to the next and through a reconnect. Packets queue up at the
 * peer, so a test has to receive each one before nothingWaiting() can prove anything.
 */
#include "nodes/control/ArtNetPacket.h"
#include "nodes/control/DmxArtNetImpl.h"
#include "support/DeviceLeaf.h"
#include "support/LogCapture.h"
#include "support/UdpPeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tvq;
using tvq::nodes::DmxArtNetImpl;
using tvq::test::childNamed;
using tvq::test::LogCapture;
using tvq::test::UdpPeer;

namespace {

const std::string kChannel1 = "/DMX/Channels 1-32/Channel-001";

// The levels follow an 18-byte header, so channel 1 is at offset 17 + 1 = 18 and channel 512 at
// 529. at() throws on a packet that is too short, which fails the test instead of reading past the
// end.
uint8_t levelIn(const std::string& packet, int channel) { return static_cast<uint8_t>(packet.at(17 + channel)); }

// Reads the level the node keeps, from a tree built for this call. This shows a write even when no
// packet went out.
int treeLevel(DmxArtNetImpl& node, const std::string& folder, const std::string& channel) {
    return childNamed(childNamed(node.tree()->getObject(0), folder), channel)->getValue<int>("value");
}

} // namespace

TEST(ArtNetPacket, HeaderAndUniverseAtTheirOffsets) {
    nodes::artnet::Universe levels{};
    levels[0] = 0x11;
    levels[511] = 0xEE;
    const auto packet = nodes::artnet::buildArtDmx(7, 0, 0, levels);
    ASSERT_EQ(packet.size(), 530u);
    const std::vector<uint8_t> head(packet.begin(), packet.begin() + 18);
    // The two-byte fields differ in byte order: the opcode 0x5000 is sent low byte first as 0x00
    // 0x50, while the version 14 and the length 512 (0x02 0x00) are sent high byte first. The 7 at
    // offset 12 is the sequence passed in above.
    EXPECT_EQ(head, (std::vector<uint8_t>{'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x50, 0, 14, 7, 0, 0, 0,
                                          0x02, 0x00}));
    EXPECT_EQ(packet[18], 0x11);
    EXPECT_EQ(packet[529], 0xEE);
}

TEST(DmxArtNetImpl, SendsNothingAtConnectAndCountsTheSequenceThroughTheWrap) {
    LogCapture log;
    UdpPeer receiver;
    DmxArtNetImpl node("d1", "dmx", "127.0.0.1", receiver.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    EXPECT_EQ(node.state(), Connected);
    EXPECT_TRUE(log.contains("DMX/Art-Net target: 127.0.0.1:" + std::to_string(receiver.port())));
    EXPECT_TRUE(receiver.nothingWaiting()) << "connect sends nothing";
    // 258 packets go past the wrap of the one-byte counter: packet 255 carries 255, packet 256
    // carries 0 again and packet 257 carries 1.
    for (int i = 0; i < 258; ++i) {
        // The same level again still sends a packet.
        ASSERT_TRUE(node.set(kChannel1, "5"));
        const std::string packet = receiver.receive();
        ASSERT_EQ(packet.size(), 530u);
        ASSERT_EQ(static_cast<uint8_t>(packet[12]), static_cast<uint8_t>(i % 256)) << "packet " << i;
        ASSERT_EQ(levelIn(packet, 1), 5);
    }
    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
    EXPECT_TRUE(log.contains("Node dmx (d1) disconnect stub"));
}

TEST(DmxArtNetImpl, LevelsAreClampedAndBadWritesChangeNothing) {
    LogCapture log;
    UdpPeer receiver;
    DmxArtNetImpl node("d1", "dmx", "127.0.0.1", receiver.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    struct Case {
        const char* value;
        bool accepted;
        int level;  // channel 1 afterwards
    };
    // A number that fits an int is clamped, so 300 gives 255 and -4 gives 0, but one too large for
    // an int is refused and not clamped. Parsing stops at the first non-numeral, which makes
    // "12abc" 12, and the words true and false count only in lower case.
    const Case cases[] = {
        {"300", true, 255},   {"-4", true, 0},       {"12abc", true, 12},      {" +7", true, 7},
        {"true", true, 255},  {"false", true, 0},    {"yes", false, 0},        {"", false, 0},
        {"99999999999", false, 0}, {"-99999999999", false, 0}, {"TRUE", false, 0},
    };
    for (const Case& c : cases) {
        // Puts the channel back to 0 and takes that packet off the queue, so that a refused value
        // must leave 0 behind and not the level of the case before.
        ASSERT_TRUE(node.set(kChannel1, "0"));
        receiver.receive();
        EXPECT_EQ(node.set(kChannel1, c.value), c.accepted) << c.value;
        if (c.accepted) {
            EXPECT_EQ(levelIn(receiver.receive(), 1), c.level) << c.value;
        }
        EXPECT_EQ(treeLevel(node, "Channels 1-32", "Channel-001"), c.level) << c.value;
    }
    // Accepted writes sent one packet each, all received above, so a packet still waiting would
    // come from a refused write.
    EXPECT_TRUE(receiver.nothingWaiting());

    // The last channel, reached through its own folder; a channel number runs to the first non-numeral.
    ASSERT_TRUE(node.set("/DMX/Channels 481-512/Channel-512", "77"));
    EXPECT_EQ(levelIn(receiver.receive(), 512), 77);
    // The tree has no folder "x", yet the write is accepted: the channel comes from the number
    // after "Channel-", not from a lookup in the tree.
    ASSERT_TRUE(node.set("/DMX/x/Channel-007/more", "9"));
    EXPECT_EQ(levelIn(receiver.receive(), 7), 9);
    EXPECT_EQ(log.count("DMX set", Poco::Message::PRIO_WARNING), 0u);

    // Refused without a word: no channel, a channel out of range, no numerals.
    for (const char* path : {"/DMX/Channels 1-32", "/DMX/Channel-000", "/DMX/Channel-513", "/DMX/Channel-x1",
                             "/DMX/Channel-99999999999"})
        EXPECT_FALSE(node.set(path, "1")) << path;
    EXPECT_EQ(log.count("DMX set", Poco::Message::PRIO_WARNING), 0u);
    // Refused with a warning: not below "/DMX".
    for (const char* path : {"/DMX", "/dmx/Channel-001", "/Other/Channel-001", ""}) {
        EXPECT_FALSE(node.set(path, "1")) << path;
        EXPECT_TRUE(log.contains(std::string("DMX set: bad path '") + path + "'")) << path;
    }
    EXPECT_TRUE(receiver.nothingWaiting());
}

TEST(DmxArtNetImpl, BlackoutAndFullSetTheWholeUniverse) {
    LogCapture log;
    UdpPeer receiver;
    DmxArtNetImpl node("d1", "dmx", "127.0.0.1", receiver.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    // The end of the path picks the action, so any prefix will do and the value is ignored. Case
    // matters, as "/FULL" below is unknown.
    auto answer = node.action("/anything/full", "ignored");
    EXPECT_TRUE(answer->getValue<bool>("ok"));
    std::string packet = receiver.receive();
    EXPECT_EQ(packet.substr(18), std::string(512, '\xFF'));
    answer = node.action("x/blackout", "");
    EXPECT_TRUE(answer->getValue<bool>("ok"));
    packet = receiver.receive();
    EXPECT_EQ(packet.substr(18), std::string(512, '\0'));
    // The second packet of this node, so the sequence is 1; actions and writes share one counter.
    EXPECT_EQ(static_cast<uint8_t>(packet[12]), 1);

    answer = node.action("/FULL", "v");
    EXPECT_FALSE(answer->getValue<bool>("ok"));
    EXPECT_EQ(answer->getValue<std::string>("error"),
              "unknown action '/FULL' (try /blackout, /full, or set Channel-NNN). value=v");
    EXPECT_TRUE(receiver.nothingWaiting());
}

TEST(DmxArtNetImpl, LevelsWrittenBeforeConnectGoOutWithTheFirstSend) {
    LogCapture log;
    UdpPeer receiver;
    DmxArtNetImpl node("d1", "dmx", "127.0.0.1", receiver.port(), "", &log.logger());
    // The result tells whether a packet went out, not whether the level was stored. Here it is
    // false, and the tree shows 40 all the same.
    EXPECT_FALSE(node.set("/DMX/Channels 33-64/Channel-040", "40")) << "no socket yet";
    EXPECT_EQ(treeLevel(node, "Channels 33-64", "Channel-040"), 40);
    auto answer = node.action("/blackout", "");
    EXPECT_FALSE(answer->getValue<bool>("ok"));
    EXPECT_EQ(answer->getValue<std::string>("error"), "not connected");
    // Written again after the blackout, so that the packet check below holds whether or not the
    // unsent blackout cleared the level.
    EXPECT_TRUE(node.set("/DMX/Channels 33-64/Channel-040", "40") == false);

    ASSERT_TRUE(node.connect());
    ASSERT_TRUE(node.set(kChannel1, "1"));
    std::string packet = receiver.receive();
    EXPECT_EQ(static_cast<uint8_t>(packet[12]), 0) << "nothing was sent before";
    EXPECT_EQ(levelIn(packet, 40), 40);
    EXPECT_EQ(levelIn(packet, 1), 1);

    // A reconnect keeps the levels and the sequence.
    node.disconnect();
    // Stored but not sent. The next packet therefore carries 2 for channel 1, and its sequence is
    // 1, since the failed send used up no number.
    EXPECT_FALSE(node.set(kChannel1, "2"));
    ASSERT_TRUE(node.connect());
    ASSERT_TRUE(node.set("/DMX/Channels 1-32/Channel-003", "3"));
    packet = receiver.receive();
    EXPECT_EQ(static_cast<uint8_t>(packet[12]), 1);
    EXPECT_EQ(levelIn(packet, 1), 2);
    EXPECT_EQ(levelIn(packet, 3), 3);
}

TEST(DmxArtNetImpl, TreeShowsSixteenFoldersOfThirtyTwoChannels) {
    LogCapture log;
    DmxArtNetImpl node("d1", "dmx", "127.0.0.1", 6454, "", &log.logger());
    auto device = node.tree()->getObject(0);
    EXPECT_EQ(device->getValue<std::string>("name"), "DMX");
    auto children = device->getArray("children");
    // Two read-only leaves and 512 / 32 = 16 folders. The folders start at index 2, so index 17 is
    // the last one and begins at channel 15 * 32 + 1 = 481.
    ASSERT_EQ(children->size(), 18u);
    for (const char* name : {"subuniverse", "net"}) {
        auto leaf = childNamed(device, name);
        ASSERT_TRUE(leaf) << name;
        EXPECT_EQ(leaf->getValue<int>("value"), 0);
        EXPECT_TRUE(leaf->getValue<bool>("readonly"));
        EXPECT_EQ(leaf->getValue<std::string>("type"), "integer");
    }
    auto last = children->getObject(17);
    EXPECT_EQ(last->getValue<std::string>("name"), "Channels 481-512");
    auto leaves = last->getArray("children");
    ASSERT_EQ(leaves->size(), 32u);
    EXPECT_EQ(leaves->getObject(0)->getValue<std::string>("name"), "Channel-481");
    EXPECT_EQ(leaves->getObject(31)->getValue<std::string>("name"), "Channel-512");
    EXPECT_FALSE(leaves->getObject(0)->has("readonly"));
    EXPECT_EQ(childNamed(children->getObject(2), "Channel-001")->getValue<int>("value"), 0);
}

TEST(DmxArtNetImpl, UnresolvableHostFails) {
    LogCapture log;
    // The top-level name "invalid" is reserved and never resolves, so the test needs no particular
    // network setup.
    DmxArtNetImpl node("d1", "dmx", "no-such-host.invalid", 6454, "", &log.logger());
    EXPECT_FALSE(node.connect());
    EXPECT_EQ(node.state(), Failed);
    EXPECT_TRUE(log.contains("DMX connect failed: "));
    EXPECT_FALSE(node.set(kChannel1, "1"));
}
