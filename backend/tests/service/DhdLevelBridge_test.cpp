#include "service/live/DhdLevelBridge.h"

#include "nodes/NodeFactory.h"
#include "nodes/console/DhdControlImpl.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/PythonPeer.h"
#include "support/WsTestHub.h"

#include <gtest/gtest.h>

using namespace tvq;
using tvq::test::Browser;
using tvq::test::Hub;
using tvq::test::PythonPeer;

namespace {

const std::string kId = "6f1c2a52-3b5e-4c1a-9d7e-0a1b2c3d4e5f";

// The next level message for channel `channel`, skipping other messages.
std::string nextLevel(Browser& b, int channel) {
    const std::string wanted = R"("payload":{"channel":)" + std::to_string(channel) + ",";
    for (int i = 0; i < 100; ++i) {
        std::string text;
        try {
            text = b.frame();
        } catch (const Poco::TimeoutException&) {
            return {};
        }
        if (text.find("tolvareen.dhd.levels\"") != std::string::npos && text.find(wanted) != std::string::npos)
            return text;
    }
    return {};
}

void subscribe(Browser& b, const std::string& id) {
    b.send(R"({"type":"tolvareen.dhd.levels.subscribe","nodeId":")" + id + R"("})");
    for (std::string text = b.frame(); text.find("levels.subscribed") == std::string::npos; text = b.frame()) {
    }
}

std::size_t listenersOf(NodeManager& nodes) {
    return std::dynamic_pointer_cast<nodes::DhdControlImpl>(nodes.getNode(kId))->levelListenerCount();
}

} // namespace

TEST(DhdLevelBridge, LevelsReachEverySubscribedBrowserAlsoAfterReplace) {
    PythonPeer peer("dhd_peer.py", {"0", "tok-7"});
    const auto port = static_cast<uint16_t>(std::stoi(peer.readLine()));
    test::LogCapture log;
    Hub hub;
    hub.nodes = std::make_shared<NodeManager>(log.logger(), nodes::nodeKinds());
    ASSERT_TRUE(hub.nodes->addNodeWithId(kId, "dhd-api", "core", "127.0.0.1", port, "tok-7", ""));
    ASSERT_TRUE(log.waitFor("DHD level-subscribe live: "));

    Browser a(hub.port());
    a.skipWelcome();
    // Channel 1 of the snapshot, replayed to the new listener (it may come before or after
    // the confirmation).
    a.send(R"({"type":"tolvareen.dhd.levels.subscribe","nodeId":")" + kId + R"("})");
    EXPECT_EQ(nextLevel(a, 1), R"({"type":"tolvareen.dhd.levels","nodeId":")" + kId +
                                   R"(","payload":{"channel":1,"correlation":0.9,"left":-20,"mode":"PPM","name":"MIC 1","right":-21.5}})");

    // More browsers, some gone again: still one listener on the node.
    for (int i = 0; i < 5; ++i) {
        Browser passing(hub.port());
        passing.skipWelcome();
        subscribe(passing, kId);
        peer.writeLine(R"(levels {"2":{"_left":-1}})");
        EXPECT_NE(nextLevel(passing, 2), "");
    }
    Browser b(hub.port());
    b.skipWelcome();
    subscribe(b, kId);
    peer.writeLine(R"(levels {"10":{"_left":-1}})");
    EXPECT_NE(nextLevel(b, 10), "");
    EXPECT_EQ(listenersOf(*hub.nodes), 1u);

    peer.writeLine(R"(levels {"5":{"_left":-7}})");
    EXPECT_NE(nextLevel(a, 5), "");
    EXPECT_NE(nextLevel(b, 5), "");

    // An edit replaces the node: the new instance feeds the same browsers.
    log.clear();
    ASSERT_TRUE(hub.nodes->updateNode(kId, "core 2", "127.0.0.1", port, "tok-7", ""));
    ASSERT_TRUE(log.waitFor("DHD level-subscribe live: "));
    // The bridge follows the replace on the node manager's event; wait for it to attach.
    ASSERT_TRUE(test::eventually([&] { return listenersOf(*hub.nodes) != 0; }));
    EXPECT_EQ(listenersOf(*hub.nodes), 1u);
    peer.writeLine(R"(levels {"6":{"_left":-8}})");
    EXPECT_NE(nextLevel(a, 6), "");
    EXPECT_NE(nextLevel(b, 6), "");

    // A browser that unsubscribes hears nothing more; the other still does.
    b.send(R"({"type":"tolvareen.dhd.levels.unsubscribe","nodeId":")" + kId + R"("})");
    a.send(R"({"type":"tolvareen.ping"})");
    b.send(R"({"type":"tolvareen.ping"})");
    for (std::string text = b.frame(); text.find("tolvareen.pong") == std::string::npos; text = b.frame()) {
    }
    peer.writeLine(R"(levels {"8":{"_left":-9}})");
    EXPECT_NE(nextLevel(a, 8), "");
    b.ws->setReceiveTimeout(Poco::Timespan(0, 500000));
    EXPECT_THROW(b.frame(), Poco::TimeoutException);

    // An unknown id is confirmed like any other, and registers nothing on the DHD node.
    a.send(R"({"type":"tolvareen.dhd.levels.subscribe","nodeId":"no-such-node"})");
    for (std::string text = a.frame(); text.find("levels.subscribed") == std::string::npos; text = a.frame()) {
        ASSERT_EQ(text.find("levels.error"), std::string::npos) << text;
    }
    EXPECT_EQ(listenersOf(*hub.nodes), 1u);
    hub.nodes->disconnectAll();
}
