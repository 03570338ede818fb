/*
 * Runs the switcher node against a fake switcher script over local UDP and checks both sides: what
 * the script received, and what the node shows in its state, log and tree. A test usually starts
 * from a fixture that is already connected, sends hand-built packets through the script, waits for
 * the matching acknowledgement and then reads the tree. The node works in the background, so
 * results are waited for, and the absence of a packet is checked only after a later one was
 * answered or a pause has passed. The last tests use a node that is never connected.
 */
#include "nodes/video/BlackmagicAtemImpl.h"
#include "support/ClosedPort.h"
#include "support/CompactJson.h"
#include "support/DeviceLeaf.h"
#include "support/Eventually.h"
#include "support/HexText.h"
#include "support/LogCapture.h"
#include "support/NodeStateWait.h"
#include "support/PeerLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tvq;
using tvq::nodes::BlackmagicAtemImpl;
using tvq::test::closedUdpPort;
using tvq::test::compactJson;
using tvq::test::eventually;
using tvq::test::hexText;
using tvq::test::leaf;
using tvq::test::LogCapture;
using tvq::test::PeerLines;
using tvq::test::waitState;

namespace {

const std::string kHelloHex = "801453ab000000000000000001000000" "00000000";

// A packet with the header flags, session and packet id, and the given block bytes.
std::string packet(uint8_t flags, uint16_t session, uint16_t packetId, const std::string& blocks = "") {
    // The total length shares the first two bytes with the flags: its high bits are merged into
    // the flag byte. With one 12-byte input block it is 24, so the second byte is 0x18.
    const std::size_t length = 12 + blocks.size();
    std::string out = {static_cast<char>(flags | (length >> 8)), static_cast<char>(length & 0xFF),
                       static_cast<char>(session >> 8),          static_cast<char>(session & 0xFF),
                       0, 0, 0, 0, 0, 0,
                       static_cast<char>(packetId >> 8),         static_cast<char>(packetId & 0xFF)};
    return out + blocks;
}

std::string inputBlock(const char* name, uint8_t bank, uint16_t input) {
    // The stated length 12 is the 8-byte block head plus four bytes of payload: bank, filler and
    // the input, high byte first.
    return std::string{0, 12, 0, 0} + name + std::string{static_cast<char>(bank), 0, static_cast<char>(input >> 8),
                                                          static_cast<char>(input & 0xFF)};
}

// The fake switcher, on a port of its own.
struct Switcher {
    std::unique_ptr<PeerLines> peer = std::make_unique<PeerLines>("atem_peer.py", std::vector<std::string>{"0"});
    // Read from the first line the script prints, so peer has to be declared, and thereby started,
    // before port.
    uint16_t port = static_cast<uint16_t>(std::stoi(peer->first()));
    // A failed ASSERT leaves only this function; the calling test is marked as failed but runs on.
    void set(const std::string& command) { ASSERT_TRUE(peer->sendConfirmed(command)); }
    // Sent as hex text so that zero bytes and line ends can travel inside a text command.
    void send(const std::string& bytes) { set("send " + hexText(bytes)); }
    std::size_t count(const std::string& hex) {
        std::size_t n = 0;
        for (const auto& line : peer->linesStartingWith("recv "))
            if (line == "recv " + hex) ++n;
        return n;
    }
    // Waits for at least n matches. Tests that need an exact number compare count() afterwards.
    bool waitCount(const std::string& hex, std::size_t n) {
        return eventually([&] { return count(hex) >= n; });
    }
    std::vector<std::string> received() { return peer->linesStartingWith("recv "); }
};

struct Fixture {
    Switcher atem;
    LogCapture log;
    // Declared last because it takes the port and the logger of the members above; it is also
    // destroyed first, while both still exist.
    BlackmagicAtemImpl node{"a1", "switcher", "127.0.0.1", atem.port, "", &log.logger()};

    // Pass false to change how the script behaves before the first hello goes out. Otherwise the
    // constructor also waits for the product name, because the connected state alone does not show
    // that the state packet has been read.
    explicit Fixture(bool start = true) {
        if (!start) return;
        EXPECT_TRUE(node.connect());
        EXPECT_TRUE(waitState(node, Connected));
        EXPECT_TRUE(eventually([&] { return leaf(node, "product") == "ATEM Mini"; }));
    }
};

Poco::JSON::Object::Ptr bank(BlackmagicAtemImpl& node) {
    return tvq::test::childNamed(node.tree()->getObject(0), "ME-1");
}
int bankInput(BlackmagicAtemImpl& node, const std::string& name) {
    return tvq::test::childNamed(bank(node), name)->getValue<int>("value");
}

} // namespace

TEST(BlackmagicAtemImpl, HelloOpensTheSessionAndTheTreeShowsIt) {
    Fixture f;
    ASSERT_TRUE(f.atem.waitCount(kHelloHex, 1));
    EXPECT_EQ(f.atem.received().front(), "recv " + kHelloHex);
    EXPECT_EQ(f.log.count("ATEM connected: 127.0.0.1:" + std::to_string(f.atem.port) + " (session=0x1234)",
                          Poco::Message::PRIO_INFORMATION),
              1u);
    // The values come from the hello answer and the first state packet. Note that connected is a
    // string in the JSON although its type says boolean, while the two inputs are real numbers.
    EXPECT_EQ(compactJson(f.node.tree()),
              R"([{"children":[{"name":"connected","readonly":true,"type":"boolean","value":"true"},)"
              R"({"name":"sessionId","readonly":true,"type":"string","value":"0x1234"},)"
              R"({"name":"product","readonly":true,"type":"string","value":"ATEM Mini"},)"
              R"({"children":[{"name":"program","type":"integer","value":1},{"name":"preview","type":"integer","value":2}],)"
              R"("name":"ME-1","type":"folder"}],"name":"ATEM","type":"device"}])");
    EXPECT_EQ(BlackmagicAtemImpl::typeInfo().defaultPort, 9910);
    EXPECT_EQ(f.node.transport(), Udp);
}

TEST(BlackmagicAtemImpl, AcknowledgesExactlyThePacketsThatAsk) {
    Fixture f;
    // Stops the periodic requests of the script so that they do not mix with the packets below.
    f.atem.set("pings off");
    // Not flagged, too short, then a header-only packet and a flagged packet that end the check.
    f.atem.send(packet(0x80, 0x8123, 0x0040, inputBlock("PrgI", 0, 7)));
    // The length is explicit because of the zero bytes. The packet carries the acknowledge flag
    // but is one byte short of a header; an answer to it would have packet id 0, which is looked
    // for below.
    f.atem.send(std::string("\x88\x0b\x81\x23\x00\x00\x00\x00\x00\x00\x00", 11));
    f.atem.send(packet(0x88, 0x8123, 0x0041));
    f.atem.send(packet(0x88, 0x8123, 0x0042, inputBlock("PrvI", 0, 9)));
    // The last packet is awaited first. Once it is answered, the earlier ones have had their turn,
    // and a missing acknowledgement means it was not sent.
    EXPECT_TRUE(f.atem.waitCount("800c81230042000000000000", 1));
    EXPECT_EQ(f.atem.count("800c81230041000000000000"), 1u);
    EXPECT_EQ(f.atem.count("800c81230040000000000000"), 0u);
    EXPECT_EQ(f.atem.count("800c81230000000000000000"), 0u);
    EXPECT_EQ(bankInput(f.node, "program"), 7); // walked though not acknowledged
    EXPECT_EQ(bankInput(f.node, "preview"), 9);
}

TEST(BlackmagicAtemImpl, OnlyTheFirstBankSetsProgramAndPreview) {
    Fixture f;
    // Banks 1 and 2 carry inputs 11 and 12, which must not show up: program becomes 4, and preview
    // keeps the 2 from the first state packet.
    f.atem.send(packet(0x88, 0x8123, 0x0050, inputBlock("PrgI", 0, 4) + inputBlock("PrgI", 1, 11) +
                                                 inputBlock("PrvI", 2, 12)));
    EXPECT_TRUE(f.atem.waitCount("800c81230050000000000000", 1));
    EXPECT_EQ(bankInput(f.node, "program"), 4);
    EXPECT_EQ(bankInput(f.node, "preview"), 2);
}

TEST(BlackmagicAtemImpl, SessionIsKeptAliveByAcknowledgements) {
    Fixture f;
    // The fake sends its state packet (packet id 1) and then asks for an acknowledgement every
    // 300 ms (ids 2, 3, ...); each is answered with its own session bytes and id, and the one
    // session holds.
    for (int id = 1; id <= 10; ++id) {
        char ack[32];
        // The id is written as four hex digits, so id 10 gives 800c9234000a followed by zeros. The
        // acknowledgement carries 9234 although the tree shows session 0x1234, so it repeats the
        // bytes of the packet it answers.
        std::snprintf(ack, sizeof ack, "800c9234%04x000000000000", id);
        EXPECT_TRUE(f.atem.waitCount(ack, 1)) << id;
    }
    // A single hello shows that the node did not reconnect in between.
    EXPECT_EQ(f.atem.count(kHelloHex), 1u);
    EXPECT_EQ(f.node.state(), Connected);

    // Quiet seconds (receive waits that end without a packet) do not end the session.
    f.atem.set("pings off");
    // Has to stay shorter than the silence after which the node gives the session up.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_EQ(f.node.state(), Connected);
    f.atem.set("pings on");
    f.atem.send(packet(0x88, 0x9234, 0x0100, inputBlock("PrgI", 0, 8)));
    EXPECT_TRUE(f.atem.waitCount("800c92340100000000000000", 1));
    EXPECT_TRUE(eventually([&] { return bankInput(f.node, "program") == 8; }));
    EXPECT_EQ(f.atem.count(kHelloHex), 1u);
}

TEST(BlackmagicAtemImpl, SecondConnectStartsNothing) {
    Fixture f;
    EXPECT_TRUE(f.node.connect());
    // Gives a wrongly sent second hello time to arrive before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(f.atem.count(kHelloHex), 1u);
}

TEST(BlackmagicAtemImpl, DisconnectClearsAllButTheProductName) {
    Fixture f;
    f.node.disconnect();
    EXPECT_EQ(f.node.state(), Disconnected);
    EXPECT_TRUE(f.log.contains("Node blackmagic-atem (a1) disconnect stub"));
    EXPECT_EQ(leaf(f.node, "connected"), "false");
    EXPECT_EQ(leaf(f.node, "sessionId"), "0x0000");
    EXPECT_EQ(leaf(f.node, "product"), "ATEM Mini");
    EXPECT_EQ(bankInput(f.node, "program"), 0);
    EXPECT_EQ(bankInput(f.node, "preview"), 0);
    // A new connect opens a new session.
    EXPECT_TRUE(f.node.connect());
    EXPECT_TRUE(waitState(f.node, Connected));
    // The count runs over the whole life of the script, so the second session brings it to two.
    EXPECT_TRUE(f.atem.waitCount(kHelloHex, 2));
}

TEST(BlackmagicAtemImpl, BadHelloAnswersFailAndAreRetried) {
    struct Case {
        const char* mode;
        const char* warning;
    };
    const Case cases[] = {
        {"short", "ATEM connect: Protocol error: no/short response to Hello"},
        {"silent", "ATEM connect: Timeout"},
    };
    for (const auto& c : cases) {
        // A new script for each case starts the hello count at zero, and the node is not connected
        // until the answer mode is set.
        Fixture f(false);
        f.atem.set(std::string("hello ") + c.mode);
        EXPECT_TRUE(f.node.connect());
        EXPECT_TRUE(f.log.waitFor(c.warning)) << c.mode;
        EXPECT_TRUE(waitState(f.node, Failed)) << c.mode;
        EXPECT_EQ(leaf(f.node, "connected"), "false");
        // The next attempt follows the pause and succeeds once the switcher answers.
        f.atem.set("hello normal");
        EXPECT_TRUE(waitState(f.node, Connected)) << c.mode;
        // One hello from the failed attempt and one from the retry.
        EXPECT_TRUE(f.atem.waitCount(kHelloHex, 2)) << c.mode;
    }
}

TEST(BlackmagicAtemImpl, NoSwitcherAtTheAddress) {
    LogCapture log;
    BlackmagicAtemImpl node("a1", "switcher", "127.0.0.1", closedUdpPort(), "", &log.logger());
    EXPECT_TRUE(node.connect());
    // Only the beginning of the message is checked, so the reason that follows it may differ.
    EXPECT_TRUE(log.waitFor("ATEM connect: ", 1));
    EXPECT_TRUE(waitState(node, Failed));
    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
}

TEST(BlackmagicAtemImpl, SwitchedOffSwitcherIsLostThenFoundAgain) {
    Fixture f;
    // Switched off, the switcher answers nothing; its port stays taken so that no other socket
    // of a busy machine takes it before it is switched on again.
    f.atem.set("off");
    // Silence ends the session: the state says so while the tree still shows the last session.
    EXPECT_TRUE(waitState(f.node, Disconnected));
    EXPECT_EQ(leaf(f.node, "connected"), "true");
    EXPECT_EQ(leaf(f.node, "sessionId"), "0x1234");
    // After the loss the node tries again by itself, and that attempt fails while the switcher is
    // off.
    EXPECT_TRUE(waitState(f.node, Failed));
    EXPECT_TRUE(f.log.contains("ATEM connect: "));

    // The script comes back with another product name, inputs 5 and 6 and session 4321, so values
    // left over from the old session would be noticed.
    f.atem.set("on ATEM 2 M/E 5 6 4321");
    EXPECT_TRUE(waitState(f.node, Connected));
    // The state can change before the state packet is read, so the name is awaited before the
    // inputs are compared.
    EXPECT_TRUE(eventually([&] { return leaf(f.node, "product") == "ATEM 2 M/E"; }));
    EXPECT_EQ(bankInput(f.node, "program"), 5);
    EXPECT_EQ(bankInput(f.node, "preview"), 6);
    EXPECT_EQ(leaf(f.node, "sessionId"), "0x4321");
}

TEST(BlackmagicAtemImpl, IsReadOnly) {
    LogCapture log;
    BlackmagicAtemImpl node("a1", "switcher", "127.0.0.1", 9910, "", &log.logger());
    // The node is never connected here; the refusals do not depend on a session.
    EXPECT_EQ(compactJson(node.action("/ME-1/program", "3")),
              R"({"error":"action not supported by blackmagic-atem","ok":false})");
    EXPECT_FALSE(node.set("/ME-1/program", "3"));
    EXPECT_FALSE(node.subscribe("/ME-1/program", [](const std::string&, const std::string&) {}));
}

TEST(BlackmagicAtemImpl, PacketWalkKeepsBlocksBeforeABadOne) {
    LogCapture log;
    BlackmagicAtemImpl node("a1", "switcher", "127.0.0.1", 9910, "", &log.logger());
    // Length 7 is less than the 8 bytes of a block head, so the walk cannot find the next block.
    // The valid PrvI with input 8 behind it is not reached, and preview stays 0.
    const std::string bad = std::string{0, 7, 0, 0} + "PrvI" + std::string{0, 0, 0, 9};
    const std::string bytes = packet(0x88, 1, 1, inputBlock("PrgI", 0, 3) + bad + inputBlock("PrvI", 0, 8));
    node.parsePacket(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(bankInput(node, "program"), 3);
    EXPECT_EQ(bankInput(node, "preview"), 0);
    // Length 11 is the block head plus three name bytes: a complete two-byte character and the
    // first byte of another. The tree shows the replacement character EF BF BD for the cut one.
    const std::string name = packet(0x88, 1, 1, std::string{0, 11, 0, 0} + "_pin" + "\xC3\xA4\xC3");
    node.parsePacket(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    EXPECT_EQ(leaf(node, "product"), "\xC3\xA4\xEF\xBF\xBD"); // the tree shows valid UTF-8 only
}
