#include "core/DeviceExchanges.h"
#include "nodes/console/DhdControlImpl.h"
#include "nodes/message/GenericWebsocketImpl.h"
#include "nodes/video/ObsStudioImpl.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/PeerLines.h"
#include "support/ValueInbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tvq;
using tvq::test::eventually;
using tvq::test::LogCapture;
using tvq::test::PeerLines;
using tvq::test::ValueInbox;

namespace {

// A node kind that keeps a WebSocket to its device, and the peer that records what it gets.
struct KeptKind {
    const char* name;
    const char* script;
    std::vector<std::string> args;
    // Makes the node and waits until every connection it keeps is live.
    std::function<std::unique_ptr<INode>(PeerLines&, uint16_t, LogCapture&, ValueInbox&)> open;
    const char* goodbyePrefix; // the peer's line for a connection's end
    const char* goodbye;       // that line when the end came with a normal close frame
    std::size_t kept;          // connections the node keeps
};

const std::vector<KeptKind>& keptKinds() {
    static const std::vector<KeptKind> kinds{
        {"generic WebSocket", "ws_generic_peer.py", {"raw"},
         [](PeerLines& peer, uint16_t port, LogCapture& log, ValueInbox&) -> std::unique_ptr<INode> {
             auto node = std::make_unique<nodes::GenericWebsocketImpl>("w1", "ws", "127.0.0.1", port, "",
                                                                       &log.logger());
             node->connect();
             EXPECT_TRUE(peer.waitFor("frame 10 p1")); // it answered the peer's ping: it reads
             return node;
         },
         // Status 1000 (0x03 0xE8; the peer prints 0xE8 as U+FFFD).
         "frame 8", "frame 8 \x03\xEF\xBF\xBD", 1},
        {"DHD level meters and live subscription", "dhd_peer.py", {"0", "tok-7", "--report-close"},
         [](PeerLines& peer, uint16_t port, LogCapture& log, ValueInbox& inbox) -> std::unique_ptr<INode> {
             auto node = std::make_unique<nodes::DhdControlImpl>("d1", "dhd", "127.0.0.1", port, "tok-7",
                                                                 &log.logger());
             EXPECT_TRUE(node->connect());
             EXPECT_TRUE(peer.waitFor("closed ")); // the connect's probe
             EXPECT_TRUE(node->subscribe("Control API/audio/mixers/0/faders/0/level", inbox.callback()));
             EXPECT_TRUE(log.waitFor("DHD level-subscribe live: "));
             EXPECT_TRUE(log.waitFor("DHD RPC subscribe live: "));
             EXPECT_TRUE(inbox.waitFor(1)); // the live subscription's first value
             return node;
         },
         "closed ", "closed /api/ws 1000", 2},
        {"OBS", "obs_peer.py", {"-", "0"},
         [](PeerLines&, uint16_t port, LogCapture& log, ValueInbox&) -> std::unique_ptr<INode> {
             auto node =
                 std::make_unique<nodes::ObsStudioImpl>("o1", "obs", "127.0.0.1", port, "", &log.logger());
             node->connect();
             EXPECT_TRUE(eventually([&] { return node->state() == Connected; }));
             return node;
         },
         "closed", "closed 1000", 1},
    };
    return kinds;
}

void expectGoodbyes(PeerLines& peer, const KeptKind& kind, std::size_t before) {
    ASSERT_TRUE(peer.waitFor(kind.goodbyePrefix, before + kind.kept)) << kind.name;
    const auto ends = peer.linesStartingWith(kind.goodbyePrefix);
    for (std::size_t i = before; i < ends.size(); ++i) EXPECT_EQ(ends[i], kind.goodbye) << kind.name;
}

} // namespace

// The service's stop ends the waits on every kept connection at once, and each connection still
// says goodbye with a close frame before it closes.
TEST(KeptWebSocketGoodbye, TheServiceStopSendsTheCloseFrame) {
    for (const auto& kind : keptKinds()) {
        PeerLines peer(kind.script, kind.args);
        LogCapture log;
        ValueInbox inbox;
        auto node = kind.open(peer, static_cast<uint16_t>(std::stoi(peer.first())), log, inbox);
        const std::size_t before = peer.linesStartingWith(kind.goodbyePrefix).size();
        DeviceExchanges::process().stopAll();
        expectGoodbyes(peer, kind, before);
        node->disconnect();
        DeviceExchanges::process().resume();
    }
}

TEST(KeptWebSocketGoodbye, TheNodesDisconnectSendsTheCloseFrame) {
    for (const auto& kind : keptKinds()) {
        PeerLines peer(kind.script, kind.args);
        LogCapture log;
        ValueInbox inbox;
        auto node = kind.open(peer, static_cast<uint16_t>(std::stoi(peer.first())), log, inbox);
        const std::size_t before = peer.linesStartingWith(kind.goodbyePrefix).size();
        node->disconnect();
        expectGoodbyes(peer, kind, before);
    }
}
