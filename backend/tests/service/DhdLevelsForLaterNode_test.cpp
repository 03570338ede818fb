// A browser that follows the levels of a node id before any DHD node holds it: the levels
// start as soon as such a node appears, and again when it is removed and created anew
// (an import that brings the node back), without a new subscribe.

#include "service/DhdLevelBridge.h"

#include "nodes/NodeFactory.h"
#include "nodes/console/DhdControlImpl.h"
#include "support/LogCapture.h"
#include "support/PythonPeer.h"
#include "support/WsTestHub.h"

#include <gtest/gtest.h>

using namespace tvq;
using tvq::test::Browser;
using tvq::test::Hub;
using tvq::test::PythonPeer;

namespace {

const std::string kId = "0b7e4c1d-2f3a-4b5c-8d9e-1a2b3c4d5e6f";

// The next level message of the node for `channel`, skipping other messages.
std::string nextLevel(Browser& b, int channel) {
    const std::string wanted = R"("payload":{"channel":)" + std::to_string(channel) + ",";
    for (int i = 0; i < 100; ++i) {
        const std::string text = b.frame();
        if (text.find("tolvareen.dhd.levels\"") != std::string::npos && text.find(kId) != std::string::npos &&
            text.find(wanted) != std::string::npos)
            return text;
    }
    return {};
}

std::size_t listenersOf(NodeManager& nodes) {
    const auto dhd = std::dynamic_pointer_cast<nodes::DhdControlImpl>(nodes.getNode(kId));
    return dhd ? dhd->levelListenerCount() : 0;
}

} // namespace

TEST(DhdLevelsForLaterNode, LevelsStartWhenTheFollowedIdBecomesADhdNode) {
    PythonPeer peer("dhd_peer.py", {"0", "tok-3"});
    const auto port = static_cast<uint16_t>(std::stoi(peer.readLine()));
    test::LogCapture log;
    Hub hub;
    hub.nodes = std::make_shared<NodeManager>(log.logger(), nodes::nodeKinds());

    Browser a(hub.port());
    a.skipWelcome();
    a.send(R"({"type":"tolvareen.dhd.levels.subscribe","nodeId":")" + kId + R"("})");
    EXPECT_EQ(a.frame(), R"({"nodeId":")" + kId + R"(","type":"tolvareen.dhd.levels.subscribed"})");

    // Another browser asked for the id and left again: nobody waits for it any more.
    {
        Browser passing(hub.port());
        passing.skipWelcome();
        passing.send(R"({"type":"tolvareen.dhd.levels.subscribe","nodeId":"gone-before-it-came"})");
        EXPECT_EQ(passing.nextType(), "tolvareen.dhd.levels.subscribed");
    }
    ASSERT_TRUE(hub.waitForSize(1));
    ASSERT_TRUE(hub.nodes->addNodeWithId("gone-before-it-came", "dhd-api", "other", "127.0.0.1", port, "tok-3", ""));
    EXPECT_EQ(std::dynamic_pointer_cast<nodes::DhdControlImpl>(hub.nodes->getNode("gone-before-it-came"))
                  ->levelListenerCount(),
              0u);

    ASSERT_TRUE(hub.nodes->addNodeWithId(kId, "dhd-api", "core", "127.0.0.1", port, "tok-3", ""));
    ASSERT_TRUE(log.waitFor("DHD level-subscribe live: ", 2));
    EXPECT_NE(nextLevel(a, 1), "") << "the snapshot reaches the browser that waited";
    EXPECT_EQ(listenersOf(*hub.nodes), 1u);
    peer.writeLine(R"(levels {"4":{"_left":-3}})");
    EXPECT_NE(nextLevel(a, 4), "");

    // Removed and created again under the same id: the levels come back on their own.
    ASSERT_TRUE(hub.nodes->removeNode(kId));
    log.clear();
    ASSERT_TRUE(hub.nodes->addNodeWithId(kId, "dhd-api", "core", "127.0.0.1", port, "tok-3", ""));
    ASSERT_TRUE(log.waitFor("DHD level-subscribe live: "));
    EXPECT_EQ(listenersOf(*hub.nodes), 1u);
    peer.writeLine(R"(levels {"7":{"_left":-5}})");
    EXPECT_NE(nextLevel(a, 7), "");
    hub.nodes->disconnectAll();
}
