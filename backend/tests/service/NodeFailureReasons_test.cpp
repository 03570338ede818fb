// Every node kind against a peer that is not there: why it failed reaches the live log feed
// under the node's own id, whichever thread of the node logged it, so the app can show the
// reason beside the node instead of "see the service log".

#include "core/LogSubject.h"
#include "core/NodeManager.h"
#include "nodes/NodeFactory.h"
#include "service/logging/LogFeed.h"
#include "service/logging/LogFeedChannel.h"
#include "support/ClosedPort.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <Poco/AutoPtr.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvq {
namespace {

enum class Peer { Tcp, Udp, NoPort };
enum class Outcome {
    Fails,    // goes "failed"; its reason is in the feed under the node
    Connects, // sends without a handshake: "connected" at once, nothing to report
    Searches, // a USB console: "connecting" while it looks for its device
};

struct KindCase {
    const char* type;
    Peer peer;
    Outcome outcome;
    const char* host = "127.0.0.1";
};

const KindCase kKinds[] = {
    {"dhd-api", Peer::Tcp, Outcome::Fails},
    {"ember-plus", Peer::Tcp, Outcome::Fails},
    {"dr-airence", Peer::NoPort, Outcome::Searches, ""},
    {"dr-airlite", Peer::NoPort, Outcome::Searches, ""},
    {"dr-auron", Peer::Tcp, Outcome::Fails},
    {"mqtt", Peer::Tcp, Outcome::Fails},
    {"mail", Peer::Tcp, Outcome::Fails},
    {"blackmagic-atem", Peer::Udp, Outcome::Fails},
    {"brightsign", Peer::Tcp, Outcome::Fails},
    {"casparcg", Peer::Tcp, Outcome::Fails},
    {"obs-studio", Peer::Tcp, Outcome::Fails},
    {"ws-generic", Peer::Tcp, Outcome::Fails},
    {"http-rest", Peer::Tcp, Outcome::Fails},
    {"modbus-tcp", Peer::Tcp, Outcome::Fails},
    {"snmp", Peer::Udp, Outcome::Fails},
    {"dmx", Peer::Udp, Outcome::Connects},
    {"hue", Peer::Tcp, Outcome::Fails},
    {"nmos", Peer::Tcp, Outcome::Fails},
    {"osc", Peer::Udp, Outcome::Connects},
    {"rest-json", Peer::Tcp, Outcome::Fails},
    {"vmix-api", Peer::Tcp, Outcome::Fails},
    {"udp-generic", Peer::Udp, Outcome::Connects},
    {"file", Peer::NoPort, Outcome::Fails, "../outside.json"}, // a name it refuses
    {"usb-midi", Peer::NoPort, Outcome::Fails, ""},
    {"wheatstone", Peer::Tcp, Outcome::Fails},
};

// The feed of this test, fed by the logger the nodes get; it outlives node threads that
// end after the test.
LogFeed& testFeed() {
    static LogFeed* feed = new LogFeed;
    return *feed;
}

const LogFeed::Entry* nodeEntry(const std::vector<LogFeed::Entry>& all, const std::string& id) {
    for (const auto& e : all)
        if (e.kind == LogSubject::Kind::Node && e.subject == id) return &e;
    return nullptr;
}

NodeState wantedState(Outcome outcome) {
    switch (outcome) {
    case Outcome::Fails: return Failed;
    case Outcome::Connects: return Connected;
    case Outcome::Searches: return Connecting;
    }
    return Failed;
}

TEST(NodeFailureReasons, EveryKindOnADeadPortReportsWhyUnderItsOwnNode) {
    test::LogCapture log;
    log.logger().setChannel(new LogFeedChannel(log.logger().getChannel(), testFeed()));
    NodeManager manager(log.logger(), nodes::nodeKinds());

    std::vector<std::string> ids;
    for (const KindCase& c : kKinds) {
        const std::string id = std::string("node-") + c.type;
        uint16_t port = 0;
        if (c.peer == Peer::Tcp) port = test::closedTcpPort();
        if (c.peer == Peer::Udp) port = test::closedUdpPort();
        ASSERT_TRUE(manager.addNode(id, c.type, c.type, c.host, port, "", "")) << c.type;
        ids.push_back(id);
    }

    for (std::size_t i = 0; i < ids.size(); ++i) {
        const KindCase& c = kKinds[i];
        SCOPED_TRACE(c.type);
        const auto node = manager.getNode(ids[i]);
        ASSERT_NE(node, nullptr);
        const NodeState wanted = wantedState(c.outcome);
        EXPECT_TRUE(test::eventually([&] { return node->state() == wanted; })) << "state " << node->state();
        if (c.outcome != Outcome::Fails) continue;
        // Within the first attempt: the line that tells why is the node's.
        EXPECT_TRUE(test::eventually([&] { return nodeEntry(testFeed().entries(), ids[i]) != nullptr; }));
        const auto all = testFeed().entries();
        const auto* entry = nodeEntry(all, ids[i]);
        if (entry) {
            EXPECT_TRUE(entry->failed);
            EXPECT_FALSE(entry->text.empty());
        }
    }

    // No warning of any node is left without the node it belongs to.
    for (const auto& e : testFeed().entries())
        EXPECT_NE(e.kind, LogSubject::Kind::None) << "line without its node: " << e.text;
    manager.disconnectAll();
}

} // namespace
} // namespace tvq
