#include "core/ValueStore.h"
#include "nodes/NodeFactory.h"
#include "facility/DanteController.h"
#include "facility/SyslogServer.h"
#include "poco-ws-fix/WsFrameBuffer.h"
#include "poco-ws-fix/WsHandshake.h"
#include "service/live/WsHandler.h"
#include "service/live/WsRegistry.h"
#include "service/live/WsSession.h"
#include "service/live/WsSnapshots.h"
#include "support/DeepJson.h"
#include "support/PythonPeer.h"
#include "support/WsTestHub.h"

#include <Poco/JSON/Parser.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/ServerSocket.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <chrono>
#include <string_view>
#include <thread>

namespace tvq {
namespace {

using test::Browser;
using test::Hub;

using Poco::Net::HTTPRequest;
using Poco::Net::HTTPResponse;


TEST(WsHubTest, WelcomeThenSixSnapshotsInOrder)
{
    Hub hub;
    Browser b(hub.port());
    EXPECT_EQ(b.frame(), R"({"pluginId":"tolvareen","type":"session.welcome","version":"36.0520"})");
    EXPECT_EQ(b.lastFlags, 0x81);
    const std::vector<std::string> snapshots = {"tolvareen.store.snapshot", "tolvareen.discovery.snapshot",
                                                "tolvareen.syslog.snapshot", "tolvareen.dante.snapshot",
                                                "tolvareen.livewire.snapshot", "tolvareen.log.snapshot"};
    for (const auto& type : snapshots)
        EXPECT_EQ(b.nextType(), type);
    b.send(R"({"type":"tolvareen.ping","x":1})");
    EXPECT_EQ(b.frame(), R"({"type":"tolvareen.pong"})");
}

TEST(WsHubTest, EmptyServiceSnapshotsCarryEmptyLists)
{
    Hub hub;
    Browser b(hub.port());
    b.frame();
    b.frame();
    EXPECT_EQ(b.frame(), R"({"payload":{"dante":false,"livewire":false,"mdns":false,"packets":[],"sap":false,)"
                         R"("totalReceived":0},"type":"tolvareen.discovery.snapshot"})");
    EXPECT_EQ(b.frame(), R"({"payload":{"entries":[]},"type":"tolvareen.syslog.snapshot"})");
    EXPECT_EQ(b.frame(), R"({"payload":{"devices":[]},"type":"tolvareen.dante.snapshot"})");
    EXPECT_EQ(b.frame(), R"({"payload":{"devices":[]},"type":"tolvareen.livewire.snapshot"})");
}

TEST(WsHubTest, IgnoredMessagesKeepTheConnection)
{
    Hub hub;
    Browser b(hub.port());
    b.skipWelcome();
    b.send(R"(["tolvareen.ping"])");
    b.send("not json");
    b.send(R"({"kind":"tolvareen.ping"})");
    b.send(R"({"type":"tolvareen.unknown"})");
    b.send(R"({"type":"tolvareen.dhd.levels.subscribe"})");
    b.send(R"({"type":"tolvareen.dhd.levels.subscribe","nodeId":""})");
    b.send("\x01\x02", WsFrameSocket::FrameBinary);
    b.send(R"({"type":"tolvareen.ping"})");
    EXPECT_EQ(b.frame(), R"({"type":"tolvareen.pong"})") << "nothing was answered before";
}

TEST(WsHubTest, FragmentsWithAPingBetweenFormOneMessage)
{
    Hub hub;
    Browser b(hub.port());
    b.skipWelcome();
    b.send(R"({"type":)", WsFrameSocket::OpText);
    b.send("abcde", WsFrameSocket::FrameFin | WsFrameSocket::OpPing);
    b.send(R"("tolvareen.)", WsFrameSocket::OpContinuation);
    b.send(R"(ping"})", WsFrameSocket::FrameFin | WsFrameSocket::OpContinuation);
    EXPECT_EQ(b.frame(), "abcde");
    EXPECT_EQ(b.lastFlags, 0x8A) << "the ping is answered at once with its payload";
    EXPECT_EQ(b.frame(), R"({"type":"tolvareen.pong"})");
}

TEST(WsHubTest, MessageLimitIsOneMebibyte)
{
    for (const std::size_t extra : {0, 1}) {
        Hub hub;
        Browser b(hub.port());
        b.skipWelcome();
        std::string text = R"({"type":"tolvareen.ping","pad":")";
        text += std::string(1048576 - text.size() - 2 + extra, 'p');
        text += "\"}";
        ASSERT_EQ(text.size(), 1048576 + extra);
        for (std::size_t at = 0; at < text.size(); at += 262144) {
            const bool last = at + 262144 >= text.size();
            const std::string part = text.substr(at, 262144);
            const int op = at == 0 ? WsFrameSocket::OpText : WsFrameSocket::OpContinuation;
            b.send(part, op | (last ? WsFrameSocket::FrameFin : 0));
        }
        if (extra == 0) {
            EXPECT_EQ(b.frame(), R"({"type":"tolvareen.pong"})");
        } else {
            EXPECT_TRUE(b.ended()) << "one byte more ends the connection";
            EXPECT_TRUE(hub.waitForSize(0));
        }
    }
}

TEST(WsHubTest, MessagesNestedPastTheBoundAreIgnoredAndKeepTheConnection)
{
    Hub hub;
    Browser b(hub.port());
    b.skipWelcome();
    for (const auto& c : test::floodCases()) {
        // As much of the flood as one message may carry; the reader stops at the bound anyway.
        const std::string text =
            test::nestedJson(c.shape, c.depth, R"({"type":"tolvareen.ping"})").substr(0, WsSession::kMaxMessage);
        for (std::size_t at = 0; at < text.size(); at += WsSession::kMaxFramePayload) {
            const bool last = at + WsSession::kMaxFramePayload >= text.size();
            const int op = at == 0 ? WsFrameSocket::OpText : WsFrameSocket::OpContinuation;
            b.send(text.substr(at, WsSession::kMaxFramePayload), op | (last ? WsFrameSocket::FrameFin : 0));
        }
        b.send(R"({"type":"tolvareen.ping"})");
        EXPECT_EQ(b.frame(), R"({"type":"tolvareen.pong"})") << nestingName(c.shape) << " " << c.depth;
    }
    EXPECT_EQ(hub.registry->size(), 1u);
}

TEST(WsHubTest, FrameAboveTheLimitEndsTheConnection)
{
    Hub hub;
    Browser b(hub.port());
    b.skipWelcome();
    b.send(std::string(262144, ' '), WsFrameSocket::FrameFin | WsFrameSocket::OpBinary);
    b.send(R"({"type":"tolvareen.ping"})");
    EXPECT_EQ(b.frame(), R"({"type":"tolvareen.pong"})") << "262144 bytes are fine";
    b.send(std::string(262145, ' '));
    EXPECT_TRUE(b.ended());
    EXPECT_TRUE(hub.waitForSize(0));
}

TEST(WsHubTest, CloseFromTheBrowserIsAnsweredWithACloseThenTheConnectionEnds)
{
    const struct {
        const char* what;
        std::string payload;
        std::string answer; // the payload of the Close sent back
    } cases[] = {
        {"no code", "", ""},
        {"1000 with a reason", "\x03\xE8" "done", "\x03\xE8"},
        {"4000", "\x0F\xA0", "\x0F\xA0"},
        {"1005, which no endpoint sends", "\x03\xED", "\x03\xEA"},
        {"a one-byte payload", "\x03", "\x03\xEA"},
    };
    for (const auto& c : cases) {
        Hub hub;
        Browser b(hub.port());
        b.skipWelcome();
        ASSERT_TRUE(hub.waitForSize(1)) << c.what;
        b.send(c.payload, WsFrameSocket::FrameFin | WsFrameSocket::OpClose);
        EXPECT_EQ(b.frame(), c.answer) << c.what;
        EXPECT_EQ(b.lastFlags, 0x88) << c.what;
        EXPECT_TRUE(b.ended()) << c.what;
        EXPECT_TRUE(hub.waitForSize(0)) << c.what;
    }
}

TEST(WsHubTest, ProtocolErrorsCloseWithTheirCode)
{
    // Masked frames go through the client side of the frame layer; unmasked ones are
    // written as raw bytes, since a real client never sends them.
    struct Case {
        const char* what;
        int flags;             // flags byte of a masked frame, or -1 for raw bytes
        std::string payload;   // the masked frame's payload, or the raw bytes
        int code;
    };
    const Case cases[] = {
        {"unknown data opcode", 0x83, "x", 1002},
        {"unknown control opcode", 0x8B, "", 1002},
        {"unmasked text frame", -1, std::string("\x81\x02hi", 4), 1002},
        {"control frame above 125 bytes", 0x89, std::string(126, 'p'), 1002},
        {"fragmented ping", 0x09, "abc", 1002},
        {"reserved bit", 0xC1, R"({"type":"tolvareen.ping"})", 1002},
        {"continuation without a message", 0x80, "x", 1002},
        {"invalid UTF-8", 0x81, "\xC3\x28", 1007},
        {"UTF-16 surrogate in UTF-8", 0x81, "\xED\xA0\x80", 1007},
        {"overlong encoding", 0x81, "\xC0\xAF", 1007},
    };
    for (const auto& c : cases) {
        Hub hub;
        Browser b(hub.port());
        b.skipWelcome();
        if (c.flags < 0)
            b.ws->socket().sendBytes(c.payload.data(), int(c.payload.size()));
        else
            b.send(c.payload, c.flags);
        const std::string reason = b.frame();
        EXPECT_EQ(b.lastFlags, 0x88) << c.what;
        ASSERT_EQ(reason.size(), 2u) << c.what;
        EXPECT_EQ((uint8_t(reason[0]) << 8) | uint8_t(reason[1]), c.code) << c.what;
        EXPECT_TRUE(b.ended()) << c.what;
        EXPECT_TRUE(hub.waitForSize(0)) << c.what;
    }
}

TEST(WsHubTest, ValidTextAcrossFragmentsAndIgnoredBinaryFragmentsKeepTheConnection)
{
    Hub hub;
    Browser b(hub.port());
    b.skipWelcome();
    // A two-byte character split between fragments is fine once the message is whole.
    b.send("\x02\x03", WsFrameSocket::OpBinary);
    b.send("\xFF", WsFrameSocket::FrameFin | WsFrameSocket::OpContinuation);
    const std::string text = "{\"type\":\"tolvareen.ping\",\"x\":\"\xC3";
    b.send(text, WsFrameSocket::OpText);
    b.send("\xA9\"}", WsFrameSocket::FrameFin | WsFrameSocket::OpContinuation);
    EXPECT_EQ(b.frame(), R"({"type":"tolvareen.pong"})");
}

// Bytes written one at a time, `gap` apart, until all are written, `stop` is set or the
// connection fails; gives how many were written.
std::size_t trickle(WsFrameSocket& ws, const std::string& bytes, std::chrono::milliseconds gap,
                    const std::atomic<bool>& stop)
{
    std::size_t sent = 0;
    try {
        for (; sent < bytes.size() && !stop.load(); ++sent) {
            ws.socket().sendBytes(bytes.data() + sent, 1);
            std::this_thread::sleep_for(gap);
        }
    } catch (...) {
    }
    return sent;
}

// A browser has one deadline for a whole message, frames and control frames between them
// included, not only for each gap: a message trickled slower than that is cut there, while a
// slow link that delivers a message within it is answered as ever.
TEST(WsHubTest, AMessageHasOneDeadlineForAllOfItsBytes)
{
    Hub hub;
    hub.registry->setMessageDeadline(std::chrono::seconds(5));

    // Slow but whole in time: a ping message in three fragments with a ping frame between them,
    // each byte 3 ms after the last (about half a second together).
    Browser slow(hub.port());
    slow.skipWelcome();
    std::string wire;
    const auto append = [&](const std::string& bytes, int flags) {
        slow.ws->appendFrame(wire, bytes.data(), int(bytes.size()), flags);
    };
    append(R"({"type":)", WsFrameSocket::OpText);
    append("x", WsFrameSocket::FrameFin | WsFrameSocket::OpPing);
    append(R"("tolvareen)", WsFrameSocket::OpContinuation);
    append(R"(.ping"})", WsFrameSocket::FrameFin | WsFrameSocket::OpContinuation);
    const std::atomic<bool> never{false};
    ASSERT_EQ(trickle(*slow.ws, wire, std::chrono::milliseconds(3), never), wire.size());
    EXPECT_EQ(slow.frame(), "x") << "the ping between the fragments is answered";
    EXPECT_EQ(slow.lastFlags & 0x0F, WsFrameSocket::OpPong);
    EXPECT_EQ(slow.nextType(), "tolvareen.pong");

    // A trickle: a message of 2,000 bytes at one byte per 10 ms would take 20 s.
    Browser trickler(hub.port());
    trickler.skipWelcome();
    ASSERT_TRUE(hub.waitForSize(2));
    const std::string text = "{\"type\":\"tolvareen.ping\",\"pad\":\"" + std::string(1960, 'p') + "\"}";
    std::string frames;
    trickler.ws->appendFrame(frames, text.data(), int(text.size()), WsFrameSocket::FrameText);
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> sent{0};
    std::thread writer([&] { sent.store(trickle(*trickler.ws, frames, std::chrono::milliseconds(10), stop)); });
    const bool ended = trickler.ended();
    stop.store(true);
    writer.join();
    EXPECT_TRUE(ended) << "the trickling browser is cut";
    EXPECT_LT(sent.load(), frames.size()) << "before its message was whole";
    EXPECT_TRUE(hub.waitForSize(1));

    // The slow browser is still served.
    slow.send(R"({"type":"tolvareen.ping"})");
    EXPECT_EQ(slow.nextType(), "tolvareen.pong");
}

// A browser that sends a message slowly reads all along: everything queued for it meanwhile is
// sent, so however long its message takes (within the deadline) it never falls behind. More
// broadcasts than its queue holds arrive while half of its message has come.
TEST(WsHubTest, ABrowserIsSentEverythingWhileItSendsAMessage)
{
    Hub hub;
    Browser b(hub.port());
    b.skipWelcome();
    ASSERT_TRUE(hub.waitForSize(1));
    const std::string text = "{\"type\":\"tolvareen.ping\",\"pad\":\"" + std::string(2000, 'p') + "\"}";
    std::string wire;
    b.ws->appendFrame(wire, text.data(), int(text.size()), WsFrameSocket::FrameText);
    const std::size_t half = wire.size() / 2;
    b.ws->socket().sendBytes(wire.data(), int(half));

    const std::size_t broadcasts = WsRegistry::Subscriber::kMaxQueuedMessages + 4000;
    std::atomic<std::size_t> read{0};
    std::atomic<bool> readerDone{false};
    std::thread reader([&] {
        for (std::size_t i = 0; i < broadcasts;) {
            const std::string frame = b.frame();
            if (frame.empty())
                break; // the connection ended
            if (frame.rfind("update ", 0) != 0)
                continue; // a batch of the live log may come between them
            if (frame != "update " + std::to_string(i))
                break;
            read.store(++i);
        }
        readerDone = true;
    });
    // At most half a queue ahead of what the browser read: a browser that reads all along keeps
    // up with a sender at its own pace, not with a loop that outruns the hub on a busy machine.
    for (std::size_t i = 0; i < broadcasts; ++i) {
        while (i - read.load() >= WsRegistry::Subscriber::kMaxQueuedMessages / 2 && !readerDone.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // until the browser read more
        hub.registry->broadcast("update " + std::to_string(i));
    }
    reader.join();
    EXPECT_EQ(read.load(), broadcasts) << "every broadcast reached the browser in order";

    b.ws->socket().sendBytes(wire.data() + half, int(wire.size() - half));
    EXPECT_EQ(b.nextType(), "tolvareen.pong") << "its message, whole at last, is answered";
    EXPECT_EQ(hub.registry->size(), 1u) << "the browser was never cut";
}

TEST(WsHubTest, TopicMessagesReachOnlySubscribers)
{
    Hub hub;
    hub.nodes = std::make_shared<NodeManager>(hub.logger, nodes::nodeKinds());
    ASSERT_TRUE(hub.nodes->addNodeWithId("dhd-1", "dhd-api", "desk", "127.0.0.1", 9, "t", ""));
    Browser a(hub.port());
    Browser b(hub.port());
    a.skipWelcome();
    b.skipWelcome();
    a.send(R"({"type":"tolvareen.dhd.levels.subscribe","nodeId":"dhd-1"})");
    EXPECT_EQ(a.frame(), R"({"nodeId":"dhd-1","type":"tolvareen.dhd.levels.subscribed"})");
    hub.registry->sendToTopic("dhd-1", "levels");
    hub.registry->broadcast("everyone");
    EXPECT_EQ(a.frame(), "levels");
    EXPECT_EQ(a.frame(), "everyone");
    EXPECT_EQ(b.frame(), "everyone");
    a.send(R"({"type":"tolvareen.dhd.levels.unsubscribe","nodeId":"dhd-1"})");
    a.send(R"({"type":"tolvareen.ping"})");
    EXPECT_EQ(a.frame(), R"({"type":"tolvareen.pong"})");
    hub.registry->sendToTopic("dhd-1", "levels");
    hub.registry->broadcast("again");
    EXPECT_EQ(a.frame(), "again");
    hub.nodes->disconnectAll();
}

TEST(WsHubTest, ABrowserThatNeverReadsHoldsUpNobody)
{
    Hub hub;
    Browser fast(hub.port());
    Browser stuck(hub.port());
    fast.skipWelcome();
    ASSERT_TRUE(hub.waitForSize(2));

    // Far more than the stuck browser's socket buffers and queue can take, sent at a pace
    // the fast browser keeps up with: every call returns at once, and the fast browser gets
    // everything in order meanwhile.
    const int count = 20000;
    const std::string pad(8192, 'u');
    std::atomic<int> received{0};
    std::atomic<bool> readerDone{false};
    std::thread reader([&] {
        for (int i = 0; i < count; ++i) {
            const std::string text = fast.frame();
            if (text != std::to_string(i) + pad) {
                ADD_FAILURE() << "message " << i << " out of order";
                break;
            }
            received.store(i + 1);
        }
        readerDone.store(true);
    });
    for (int i = 0; i < count; ++i) {
        while (i - received.load() > 1000 && !readerDone.load()) // stay well inside the queue bound
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        hub.registry->broadcast(std::to_string(i) + pad);
    }
    reader.join();

    EXPECT_TRUE(hub.waitForSize(1)) << "the stuck browser was dropped";
    EXPECT_TRUE(stuck.ended()) << "and its connection closed, so it reconnects";
    hub.registry->broadcast("still here");
    EXPECT_EQ(fast.frame(), "still here");
}

// Bytes the kernel holds unsent on the loopback connection from local port `from` to `to`
// (/proc/net/tcp's tx_queue), 0 when there is no such connection.
std::size_t unsentOnLoopback(std::uint16_t from, std::uint16_t to)
{
    char fromPort[8], toPort[8];
    std::snprintf(fromPort, sizeof fromPort, ":%04X", from);
    std::snprintf(toPort, sizeof toPort, ":%04X", to);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        char local[32], remote[32];
        unsigned state = 0;
        unsigned long txQueue = 0;
        if (std::sscanf(line.c_str(), "%*d: %31s %31s %x %lx", local, remote, &state, &txQueue) == 4 &&
            std::string_view(local).ends_with(fromPort) && std::string_view(remote).ends_with(toPort))
            return txQueue;
    }
    return 0;
}

// Broadcasts 4 MiB, far more than any kernel buffer takes, to a browser that reads nothing, and
// waits until the service's side of its connection is seen full: the most it held there.
std::size_t fillUntilTheServiceSideIsFull(Hub& hub, Browser& stuck, const std::string& block)
{
    const auto browserPort = stuck.ws->socket().address().port();
    for (int i = 0; i < 64; ++i)
        hub.registry->broadcast(block);
    std::size_t most = 0;
    const auto deadline = std::chrono::steady_clock::now() + test::kHangDeadline;
    while (most <= block.size() && std::chrono::steady_clock::now() < deadline) {
        most = std::max(most, unsentOnLoopback(hub.port(), browserPort));
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // polls a count, waits for no event
    }
    return most;
}

// A browser that reads nothing holds no more of the kernel's socket memory than the fixed send
// buffer of its connection: what it does not take waits in the service's own queue, where
// broadcasts share one copy. Past the queue's bound the browser is let go at once, even while a
// send waits on it.
TEST(WsHubTest, ABrowserThatReadsNothingHoldsLittleOfTheKernelsMemory)
{
    Hub hub;
    Browser stuck(hub.port());
    stuck.skipWelcome();
    ASSERT_TRUE(hub.waitForSize(1));
    const std::string block(64 * 1024, 'k');
    const std::size_t most = fillUntilTheServiceSideIsFull(hub, stuck, block);
    EXPECT_GT(most, block.size()) << "the service's side of the connection was seen full";
    // The kernel counts the buffer twice and lets the last write pass its end a little; left to
    // grow by itself it holds several times this.
    EXPECT_LE(most, 2u * std::size_t(WsSession::kKernelSendBuffer) + block.size());

    const std::size_t beyond = WsRegistry::Subscriber::kMaxQueuedBytes / block.size() + 1;
    for (std::size_t i = 0; i < beyond && hub.registry->size() == 1; ++i)
        hub.registry->broadcast(block);
    EXPECT_TRUE(hub.waitForSize(0)) << "the browser past its queue's bound is let go while its send waits";
}

// A browser that reads slower than the store changes gets the latest state of each entry:
// keyed updates that are still queued are replaced, so its queue never overflows.
TEST(WsHubTest, ASlowBrowserGetsTheLatestStateOfEachEntryAndStaysConnected)
{
    Hub hub;
    Browser slow(hub.port());
    slow.skipWelcome();
    ASSERT_TRUE(hub.waitForSize(1));

    // Far more updates than the queue bound, of few entries, while the browser reads nothing.
    const int entries = 50;
    const int rounds = 2 * int(WsRegistry::Subscriber::kMaxQueuedMessages) / entries;
    const std::string pad(2048, 'u');
    for (int r = 0; r < rounds; ++r)
        for (int e = 0; e < entries; ++e)
            hub.registry->broadcastLatest("entry" + std::to_string(e), "e" + std::to_string(e) + ":" + std::to_string(r) + pad);
    hub.registry->broadcast("done");

    std::map<int, int> latest;
    int frames = 0;
    for (std::string text = slow.frame(); text != "done"; text = slow.frame()) {
        ASSERT_FALSE(text.empty()) << "the connection ended after " << frames << " frames";
        const auto colon = text.find(':');
        const int e = std::stoi(text.substr(1, colon - 1));
        const int r = std::stoi(text.substr(colon + 1));
        EXPECT_GE(r, latest[e]) << "entry " << e << " went back in time";
        latest[e] = r;
        ++frames;
    }
    EXPECT_LT(frames, rounds * entries) << "nothing was replaced";
    for (int e = 0; e < entries; ++e)
        EXPECT_EQ(latest[e], rounds - 1) << "entry " << e << " does not end at its latest state";
    EXPECT_EQ(hub.registry->size(), 1u) << "the slow browser was dropped";
}

TEST(WsHubTest, ConnectionsDoNotOccupyHttpWorkers)
{
    Hub hub(1); // one HTTP worker for everything
    std::vector<std::unique_ptr<Browser>> browsers;
    for (int i = 0; i < 4; ++i) {
        browsers.push_back(std::make_unique<Browser>(hub.port()));
        EXPECT_EQ(browsers.back()->nextType(), "session.welcome");
    }
    Poco::Net::HTTPClientSession plain("127.0.0.1", hub.port());
    plain.setTimeout(Poco::Timespan(5, 0));
    HTTPRequest request(HTTPRequest::HTTP_GET, "/ws", HTTPRequest::HTTP_1_1);
    plain.sendRequest(request);
    HTTPResponse response;
    plain.receiveResponse(response);
    EXPECT_EQ(response.getStatus(), HTTPResponse::HTTP_BAD_REQUEST) << "no upgrade: refused";
}

TEST(WsHubTest, RegistryStopClosesEveryConnection)
{
    Hub hub;
    Browser a(hub.port());
    Browser b(hub.port());
    ASSERT_TRUE(hub.waitForSize(2));
    hub.registry->stop();
    a.skipWelcome();
    b.skipWelcome();
    EXPECT_TRUE(a.ended());
    EXPECT_TRUE(b.ended());
}

TEST(WsHubTest, ARealWebSocketClientGetsTheSameConversation)
{
    Hub hub;
    test::PythonPeer browser("ws_peer.py", {"browser", "ws://127.0.0.1:" + std::to_string(hub.port()) + "/ws"});
    const std::vector<std::string> expected = {
        "got session.welcome",
        "got tolvareen.store.snapshot",
        "got tolvareen.discovery.snapshot",
        "got tolvareen.syslog.snapshot",
        "got tolvareen.dante.snapshot",
        "got tolvareen.livewire.snapshot",
        "got tolvareen.log.snapshot",
        R"(got {"type":"tolvareen.pong"})",
        R"(got {"type":"tolvareen.pong"})",
        "pong ok",
        "closed",
    };
    for (const auto& line : expected)
        EXPECT_EQ(browser.readLine(), line);
    EXPECT_EQ(browser.wait(), 0);
    EXPECT_TRUE(hub.waitForSize(0));
}

TEST(WsSnapshotsTest, DiscoveryKeepsTheNewestPacketPerPeer)
{
    using P = WsSnapshots::DiscoveryPacket;
    const std::vector<P> newestFirst = {
        P{300, "SAP", "10.0.0.1", 10, "s", "newest", "", "", 2},
        P{250, "mDNS", "10.0.0.9", 5, "", "", "", "", 0},
        P{200, "SAP", "10.0.0.1", 11, "s", "middle", "", "", 0},
        P{100, "SAP", "10.0.0.1", 12, "s", "oldest", "", "", 0},
    };
    WsSnapshots::DiscoveryFlags flags;
    flags.sap = true;
    const auto payload = WsSnapshots::discovery(newestFirst, flags);
    const auto packets = payload->getArray("packets");
    ASSERT_EQ(packets->size(), 2u);
    EXPECT_EQ(packets->getObject(0)->getValue<std::string>("kind"), "SAP") << "ascending kind:peer order";
    EXPECT_EQ(packets->getObject(0)->getValue<std::string>("summary"), "newest");
    EXPECT_EQ(packets->getObject(0)->getValue<int>("channels"), 2);
    EXPECT_FALSE(packets->getObject(1)->has("channels"));
    EXPECT_EQ(payload->getValue<int>("totalReceived"), 4);
    EXPECT_TRUE(payload->getValue<bool>("sap"));
}

} // namespace
} // namespace tvq
