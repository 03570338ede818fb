/*
 * Runs a real node against a scripted Python surface over local TCP, checking both directions of
 * traffic and the connection states. The peer prints what it receives, and the test reads those
 * lines in order while telling the peer what to send back. Incoming reports reach the test through
 * the inbox callback and the node's tree, and refusals through the captured log. Because the node
 * works in the background, the test waits for states, log lines and values before it asserts on
 * them.
 */
#include "nodes/console/WheatstoneImpl.h"
#include "support/LogCapture.h"
#include "support/NodeStateWait.h"
#include "support/PythonPeer.h"
#include "support/ValueInbox.h"

#include <Poco/Net/ServerSocket.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tvq;
using tvq::nodes::WheatstoneImpl;
using tvq::test::LogCapture;
using tvq::test::waitState;
using tvq::test::PythonPeer;
using tvq::test::ValueInbox;

namespace {

using Clock = std::chrono::steady_clock;


} // namespace

TEST(WheatstoneImpl, SubscribeFramesReportsAndWrites) {
    PythonPeer peer("wheatstone_peer.py", {});
    // The peer's first output line is its port, so it has to be read before the node can be built
    // and before other output is expected.
    const auto port = static_cast<uint16_t>(std::stoi(peer.readLine()));
    LogCapture log;
    ValueInbox inbox;
    // Declared after the log and the inbox, the node is destroyed before them, so its worker
    // cannot log or deliver into dead objects.
    WheatstoneImpl node("w1", "ws", "127.0.0.1", port, "", &log.logger());
    // Subscribed before the connection: queued first, and stored for every connection.
    EXPECT_TRUE(node.subscribe("/Wheatstone/inputs/40/fader", inbox.callback()));
    EXPECT_TRUE(node.subscribe("/Wheatstone/inputs/3/on", inbox.callback()));
    // Field names in a path are case-sensitive, input numbers must be digits, and the raw path can
    // be written but not subscribed.
    EXPECT_FALSE(node.subscribe("/Wheatstone/inputs/3/On", inbox.callback()));
    EXPECT_FALSE(node.subscribe("/Wheatstone/inputs/x/on", inbox.callback()));
    EXPECT_FALSE(node.subscribe("/Wheatstone/raw", inbox.callback()));

    node.connect();
    EXPECT_EQ(peer.readLine(), "connect");
    // Three groups arrive in a fixed order: the queued requests in call order (40, then 3), a
    // sweep over inputs 1 to 32 with ON before FADER, and then the stored subscriptions, where 3
    // now comes before 40.
    EXPECT_EQ(peer.readLine(), "line <INPUTSUBSCRIBE:40|FADER:1>");
    EXPECT_EQ(peer.readLine(), "line <INPUTSUBSCRIBE:3|ON:1>");
    EXPECT_EQ(peer.readLine(), "line <INPUTSUBSCRIBE:1|ON:1>");
    EXPECT_EQ(peer.readLine(), "line <INPUTSUBSCRIBE:1|FADER:1>");
    EXPECT_EQ(peer.readUntil("line <INPUTSUBSCRIBE:32|FADER:1>"), "line <INPUTSUBSCRIBE:32|FADER:1>");
    EXPECT_EQ(peer.readLine(), "line <INPUTSUBSCRIBE:3|ON:1>");
    EXPECT_EQ(peer.readLine(), "line <INPUTSUBSCRIBE:40|FADER:1>");
    ASSERT_TRUE(waitState(node, Connected));
    EXPECT_TRUE(log.waitFor("Wheatstone connected: tcp://127.0.0.1:" + std::to_string(port)));

    peer.writeLine("send <INPUT:3|ON:1>\r ");
    peer.writeLine("send <INPUT_EVENT:40|Fader:-12>");
    // Lower-case "input" is not a report, so this line adds to the count but changes no value.
    peer.writeLine("send <input:3|ON:0>");
    // These pieces go out as raw bytes, so a frame can be spread over several sends and has to be
    // joined again by the node.
    peer.writeLine("hex 3c494e5055543a337c4f4e3a303e0a3c494e");
    peer.writeLine("hex 5055543a31307c4641444552");
    peer.writeLine("hex 3a357c783e0a");
    // Three values are due on the two subscribed paths: "1" and "0" for input 3 and "-12" for
    // input 40.
    ASSERT_TRUE(inbox.waitFor(3));
    EXPECT_EQ(inbox.valuesOf("/Wheatstone/inputs/3/on"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(inbox.valuesOf("/Wheatstone/inputs/40/fader"), std::vector<std::string>{"-12"});

    // Input 10 has no subscriber, so the inbox cannot signal its report. Polling the line count
    // shows when the last line has been handled.
    tvq::test::eventually([&] {
        return node.tree()->getObject(0)->getArray("children")->getObject(2)->getValue<std::string>("value") == "5";
    });
    const auto device = node.tree()->getObject(0)->getArray("children");
    EXPECT_EQ(device->getObject(2)->getValue<std::string>("value"), "5"); // count: every non-empty line
    EXPECT_EQ(device->getObject(3)->getValue<std::string>("value"), "<INPUT:10|FADER:5|x>");
    const auto inputs = device->getObject(4)->getArray("children");
    // Inputs appear in the tree once a report names them, not because they were asked for. They
    // are ordered as text, which puts "10" before "3".
    ASSERT_EQ(inputs->size(), 3u);
    EXPECT_EQ(inputs->getObject(0)->getValue<std::string>("name"), "10");
    EXPECT_EQ(inputs->getObject(0)->getArray("children")->getObject(0)->getValue<std::string>("value"), "5|x");
    EXPECT_EQ(inputs->getObject(1)->getValue<std::string>("name"), "3");
    EXPECT_EQ(inputs->getObject(2)->getValue<std::string>("name"), "40");

    struct Write {
        std::string path, value;
        bool ok;
        std::string sent;
    };
    const std::vector<Write> writes = {
        {"/Wheatstone/inputs/3/on", "0", true, "<INPUT:3|ON:0>"},
        {"/Wheatstone/inputs/3/on", "FALSE", true, "<INPUT:3|ON:0>"},
        {"/Wheatstone/inputs/3/on", " off", true, "<INPUT:3|ON:0>"},
        {"/Wheatstone/inputs/3/on", "no", true, "<INPUT:3|ON:0>"},
        {"/Wheatstone/inputs/3/on", "On", true, "<INPUT:3|ON:1>"},
        {"/Wheatstone/inputs/3/on", "perhaps", true, "<INPUT:3|ON:1>"},
        {"/Wheatstone/inputs/3/on", "", true, "<INPUT:3|ON:0>"},
        {"/Wheatstone/inputs/3/on", "127", true, "<INPUT:3|ON:1>"},
        {"/Wheatstone/inputs/7/fader", "-20.5", true, "<INPUT:7|FADER:-20.5>"},
        {"/Wheatstone/inputs/7/fader", "1>|<INPUT:1|ON:0", false, ""},
        {"/Wheatstone/inputs/7/fader", "1\n<INPUT:1|ON:0", false, ""},
        {"/Wheatstone/inputs/7/mute", "1", false, ""},
        {"/Wheatstone/inputs/7", "1", false, ""},
        {"/Wheatstone/other", "1", false, ""},
        {"/Wheatstone/raw", "<PING>", true, "<PING>"},
    };
    for (const auto& w : writes) {
        EXPECT_EQ(node.set(w.path, w.value), w.ok) << w.path << " " << w.value;
        // Reads the next line the peer received. A refused write that still sent something would
        // surface here as a mismatch at the next accepted write.
        if (w.ok) EXPECT_EQ(peer.readUntil("line "), "line " + w.sent) << w.path << " " << w.value;
    }
    EXPECT_TRUE(log.contains("Wheatstone set refused: fader value frame character '>' at position 1"));
    EXPECT_TRUE(log.contains("Wheatstone set refused: fader value control character 0x0A at position 1"));
    EXPECT_TRUE(log.contains("Wheatstone set: unknown field 'mute'"));
    EXPECT_TRUE(log.contains("Wheatstone set: bad path '/Wheatstone/other'"));

    // The surface drops the connection: reconnect, ask again, values kept until disconnect.
    peer.writeLine("close");
    ASSERT_TRUE(waitState(node, Connecting));
    // With the connection gone a write fails at once instead of being kept for later.
    EXPECT_FALSE(node.set("/Wheatstone/raw", "x"));
    EXPECT_EQ(peer.readUntil("connect"), "connect");
    ASSERT_TRUE(waitState(node, Connected));
    EXPECT_EQ(node.tree()->getObject(0)->getArray("children")->getObject(2)->getValue<std::string>("value"), "5");
    EXPECT_TRUE(node.unsubscribe("/Wheatstone/inputs/3/on"));
    EXPECT_FALSE(node.unsubscribe("/Wheatstone/inputs/3/on"));
    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
    EXPECT_EQ(node.tree()->getObject(0)->getArray("children")->getObject(2)->getValue<std::string>("value"), "0");
}

TEST(WheatstoneImpl, DeadSurfaceFailsAndRetries) {
    LogCapture log;
    // Binding to port 0 lets the system pick a free port. Closing the socket again leaves nobody
    // listening there, so connecting is refused.
    Poco::Net::ServerSocket placeholder(Poco::Net::SocketAddress("127.0.0.1", 0));
    const auto port = placeholder.address().port();
    placeholder.close();
    WheatstoneImpl node("w1", "ws", "127.0.0.1", port, "", &log.logger());
    node.connect();
    ASSERT_TRUE(waitState(node, Failed));
    ASSERT_TRUE(log.waitFor("Wheatstone connect failed: Connection refused", 2));
    EXPECT_TRUE(node.connect()); // a retry while the worker runs changes nothing
    // disconnect() has to stop the retrying worker promptly, so its duration is bounded.
    const auto started = Clock::now();
    node.disconnect();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
}
