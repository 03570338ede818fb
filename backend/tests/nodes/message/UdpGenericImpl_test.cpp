#include "nodes/common/InputBacklog.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/message/UdpGenericImpl.h"
#include "support/DeviceLeaf.h"
#include "support/LogCapture.h"
#include "support/NetNamespace.h"
#include "support/UdpPeer.h"
#include "support/ValueInbox.h"

#include <Poco/Net/DatagramSocket.h>
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace tvq;
using tvq::nodes::UdpGenericImpl;
using tvq::test::LogCapture;
using tvq::test::leaf;
using tvq::test::UdpPeer;
using tvq::test::ValueInbox;

TEST(UdpGenericImpl, SendsAndReceivesDatagramsWithTheTarget) {
    LogCapture log;
    UdpPeer peer;
    UdpGenericImpl node("n1", "udp", "127.0.0.1", peer.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    EXPECT_TRUE(node.connect()) << "a second connect changes nothing";
    EXPECT_EQ(node.state(), Connected);
    const std::string localPort = leaf(node, "localPort");
    EXPECT_TRUE(log.contains("UDP-Generic target: 127.0.0.1:" + std::to_string(peer.port()) + " (local port " +
                             localPort + ")"));
    EXPECT_EQ(log.count("UDP-Generic receive buffer: asked 4194304 bytes, got ", Poco::Message::PRIO_DEBUG), 1u);

    for (const char* path : {"/send", "/UDP/send", "/UDP-Generic/send"}) {
        ASSERT_TRUE(node.set(path, std::string("to ") + path));
        EXPECT_EQ(peer.receive(), std::string("to ") + path);
    }
    ASSERT_TRUE(node.set("/send", ""));
    EXPECT_EQ(peer.receive(), "") << "an empty value is an empty datagram";

    ValueInbox a, b, c, other;
    node.subscribe("/UDP/lastMessage", a.callback());
    node.subscribe("/UDP-Generic/lastMessage", b.callback());
    node.subscribe("/lastMessage", c.callback());
    node.subscribe("/UDP/count", other.callback());
    const std::string payload("ab\0cdefghi", 10);
    peer.sendTo("", static_cast<uint16_t>(std::stoi(localPort)));
    peer.sendTo(payload, static_cast<uint16_t>(std::stoi(localPort)));
    ASSERT_TRUE(a.waitFor(1) && b.waitFor(1) && c.waitFor(1));
    EXPECT_EQ(a.got[0], std::make_pair(std::string("/UDP/lastMessage"), payload));
    EXPECT_EQ(b.got[0].first, "/UDP-Generic/lastMessage");
    EXPECT_EQ(c.got[0].second.size(), 10u);
    EXPECT_TRUE(other.got.empty());
    EXPECT_EQ(leaf(node, "count"), "1") << "the empty datagram is not counted";
    EXPECT_EQ(leaf(node, "lastSender"), "127.0.0.1:" + std::to_string(peer.port()));

    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
    EXPECT_EQ(leaf(node, "count"), "1") << "statistics survive a disconnect";
}

TEST(UdpGenericImpl, DropsDatagramsFromOtherHosts) {
    LogCapture log;
    UdpPeer target;
    UdpPeer stranger("127.0.0.2");
    UdpGenericImpl node("n1", "udp", "127.0.0.1", target.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    ValueInbox inbox;
    node.subscribe("/UDP/lastMessage", inbox.callback());
    const auto localPort = static_cast<uint16_t>(std::stoi(leaf(node, "localPort")));
    // Senders alternate: each datagram is judged by its own sender.
    stranger.sendTo("intruder", localPort);
    target.sendTo("welcome", localPort);
    stranger.sendTo("intruder again", localPort);
    target.sendTo("welcome back", localPort);
    ASSERT_TRUE(inbox.waitFor(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(inbox.valuesOf("/UDP/lastMessage"), (std::vector<std::string>{"welcome", "welcome back"}));
    EXPECT_EQ(leaf(node, "dropped"), "2");
    EXPECT_EQ(leaf(node, "count"), "2");
    EXPECT_EQ(leaf(node, "lastSender"), "127.0.0.1:" + std::to_string(target.port()));
    EXPECT_EQ(log.count("UDP-Generic: dropping datagrams from 127.0.0.2:"), 1u) << "logged once";
}

TEST(UdpGenericImpl, BurstsArriveCompleteAndInOrder) {
    LogCapture log;
    UdpPeer peer;
    UdpGenericImpl node("n1", "udp", "127.0.0.1", peer.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    ValueInbox inbox;
    node.subscribe("/UDP/lastMessage", inbox.callback());
    const auto localPort = static_cast<uint16_t>(std::stoi(leaf(node, "localPort")));
    // Far below the thread's 1-second wait: what arrives in time was sent on a wake-up.
    peer.socket.setReceiveTimeout(Poco::Timespan(0, 500000));

    // Fewer than the queue holds, written faster than one wake-up per write could be served
    // (most go out on the writer's thread; on a busy machine some wait for the node's).
    constexpr int kBurst = 200;
    for (int i = 0; i < kBurst; ++i) ASSERT_TRUE(node.set("/send", "out " + std::to_string(i)));
    for (int i = 0; i < kBurst; ++i) ASSERT_EQ(peer.receive(), "out " + std::to_string(i));
    ASSERT_TRUE(node.set("/send", "after the burst"));
    EXPECT_EQ(peer.receive(), "after the burst") << "a lone write goes out at once";

    for (int i = 0; i < kBurst; ++i) peer.sendTo("in " + std::to_string(i), localPort);
    ASSERT_TRUE(inbox.waitFor(kBurst));
    const auto values = inbox.valuesOf("/UDP/lastMessage");
    for (int i = 0; i < kBurst; ++i) ASSERT_EQ(values[i], "in " + std::to_string(i));
    EXPECT_EQ(leaf(node, "count"), std::to_string(kBurst));
    EXPECT_EQ(leaf(node, "lastMessage"), "in " + std::to_string(kBurst - 1));
}

TEST(UdpGenericImpl, WritesFromSeveralThreadsAllArriveEachInItsOrder) {
    LogCapture log;
    UdpPeer peer;
    UdpGenericImpl node("n1", "udp", "127.0.0.1", peer.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    // Writers race each other and the node's thread. Now and then each is behind with input
    // of its own, and its writes then go through the queue and the node's thread; otherwise
    // they go out on its own thread unless it finds the queue in use.
    constexpr int kWriters = 4;
    constexpr int kEach = 40; // all of them fit the queue and the peer's receive buffer
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&node, w] {
            for (int i = 0; i < kEach; ++i) {
                nodes::InputBacklog::markAfterReceive((i + w) % 8 < 4 ? nodes::InputBacklog::kBehindAt : 1);
                node.set("/send", std::to_string(w) + " " + std::to_string(i));
            }
        });
    for (auto& writer : writers) writer.join();
    std::vector<int> next(kWriters, 0);
    for (int n = 0; n < kWriters * kEach; ++n) {
        const std::string got = peer.receive();
        const int w = std::stoi(got.substr(0, got.find(' ')));
        ASSERT_EQ(got, std::to_string(w) + " " + std::to_string(next[w])) << "writer " << w << " out of order";
        ++next[w];
    }
    EXPECT_TRUE(peer.nothingWaiting());
}

TEST(UdpGenericImpl, AStreamOfWritesArrivesCompleteAndInOrder) {
    LogCapture log;
    UdpPeer peer;
    UdpGenericImpl node("n1", "udp", "127.0.0.1", peer.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    // Rounds of writes, each taken in before the next: the node's thread sends them in
    // batches, then a lone write after the stream must not wait for a batch to fill.
    constexpr int kRounds = 40;
    constexpr int kRound = 150;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kRound; ++i) ASSERT_TRUE(node.set("/send", std::to_string(round * kRound + i)));
        for (int i = 0; i < kRound; ++i) ASSERT_EQ(peer.receive(), std::to_string(round * kRound + i));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the stream is over
    ASSERT_TRUE(node.set("/send", "lone"));
    EXPECT_EQ(peer.receive(), "lone");
    EXPECT_TRUE(peer.nothingWaiting());
}

// Holds a node's thread inside a subscriber callback until released.
class HeldThread {
public:
    INode::ValueCallback callback() {
        return [this](const std::string&, const std::string&) {
            std::unique_lock<std::mutex> lock(mutex_);
            held_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        };
    }
    bool waitHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, test::kHangDeadline, [this] { return held_; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

// The node's thread cannot send (here it is held in a callback; on a busy machine it may be
// slow to wake) while a writer that is behind with its own input fills the queue: the write
// that finds the queue full sends it, and nothing is dropped while the kernel takes it.
TEST(UdpGenericImpl, AWriteThatFindsTheQueueFullSendsItWhenTheThreadCannot) {
    LogCapture log;
    UdpPeer peer;
    const int room = 4 << 20; // every datagram below fits
    ::setsockopt(peer.socket.impl()->sockfd(), SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room);
    UdpGenericImpl node("n1", "udp", "127.0.0.1", peer.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    HeldThread held;
    node.subscribe("/UDP/lastMessage", held.callback());
    peer.sendTo("hold", static_cast<uint16_t>(std::stoi(leaf(node, "localPort"))));
    ASSERT_TRUE(held.waitHeld());

    constexpr int kWrites = 4 * static_cast<int>(UdpGenericImpl::kMaxQueued);
    std::thread writer([&node] {
        nodes::InputBacklog::markAfterReceive(nodes::InputBacklog::kBehindAt); // every write queues
        for (int i = 0; i < kWrites; ++i) node.set("/send", std::to_string(i));
    });
    writer.join();
    // All but the last few went out while the thread was held, in order.
    const int sentByWriters = kWrites - static_cast<int>(UdpGenericImpl::kMaxQueued);
    for (int i = 0; i < sentByWriters; ++i) ASSERT_EQ(peer.receive(), std::to_string(i));
    held.release();
    for (int i = sentByWriters; i < kWrites; ++i) ASSERT_EQ(peer.receive(), std::to_string(i));
    EXPECT_TRUE(peer.nothingWaiting());
    EXPECT_EQ(log.count("UDP-Generic send failed: "), 0u);
}

// The warning a failed send of `datagram` on a plain socket gives, as POCO words it.
std::string sendFailureLine(const std::string& datagram) {
    Poco::Net::DatagramSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0), false);
    try {
        socket.sendTo(datagram.data(), static_cast<int>(datagram.size()), socket.address());
    } catch (const Poco::Exception& e) {
        return "UDP-Generic send failed: " + e.displayText();
    }
    return "(the send did not fail)";
}

TEST(UdpGenericImpl, AFailedSendIsLoggedAndTheNextWriteStillGoesOut) {
    LogCapture log;
    UdpPeer peer;
    UdpGenericImpl node("n1", "udp", "127.0.0.1", peer.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    ASSERT_TRUE(node.set("/send", "first"));
    ASSERT_EQ(peer.receive(), "first");
    EXPECT_TRUE(node.set("/send", std::string(70000, 'x'))) << "true means taken, not sent";
    ASSERT_TRUE(node.set("/send", "after"));
    EXPECT_EQ(peer.receive(), "after");
    EXPECT_EQ(log.count("UDP-Generic send failed: "), 1u);
    EXPECT_EQ(log.count(sendFailureLine(std::string(70000, 'x')), Poco::Message::PRIO_WARNING), 1u);
}

// Loopback slowed to about 240 datagrams of 1 KB a second, inside a network namespace of the
// test's own: the node's socket buffer fills, so writes find the kernel unable to take them,
// queue, and wait behind the node's thread, which sends them while more writes arrive.
TEST(UdpGenericImpl, WritesBehindAFullSocketKeepTheirOrderAndFailuresAreLoggedAlike) {
    test::NetNamespace ns;
    if (!ns.enter()) GTEST_SKIP() << ns.error();
    if (std::system("tc qdisc add dev lo root tbf rate 2mbit burst 16kb limit 4mb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cannot slow the namespace's loopback with tc";
    LogCapture log;
    UdpPeer peer;
    // Room for every datagram that can arrive, should the reader below be held up a while.
    const int room = 4 << 20;
    ::setsockopt(peer.socket.impl()->sockfd(), SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room);
    peer.socket.setReceiveTimeout(Poco::Timespan(30, 0));
    UdpGenericImpl node("n1", "udp", "127.0.0.1", peer.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());

    constexpr int kWriters = 4;
    // Written at up to 4,000 a second: the slowed loopback takes a small part, even if the
    // machine stretches the writers' pauses, and the queue overflows.
    constexpr int kEach = 300;
    const std::string padding(1000, '.');
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            // Spread over a while, so that many writes meet the thread in the middle of a send.
            for (int i = 0; i < kEach; ++i) {
                node.set("/send", std::to_string(w) + " " + std::to_string(i) + " " + padding);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    for (auto& writer : writers) writer.join();
    // Taken while the queue is most likely not empty: the thread's send fails, as the writer's
    // own would, and the datagrams behind it still go out.
    ASSERT_TRUE(node.set("/send", std::string(70000, 'x')));
    ASSERT_TRUE(node.set("/send", "last"));

    // The queue drops its oldest datagrams, never the newest: the last one arrives, after all
    // the others that were kept.
    std::vector<int> seen(kWriters, -1);
    int received = 0;
    for (std::string got = peer.receive(); got != "last"; got = peer.receive()) {
        const int w = std::stoi(got.substr(0, got.find(' ')));
        const int i = std::stoi(got.substr(got.find(' ') + 1));
        ASSERT_GT(i, seen[w]) << "writer " << w << " out of order";
        seen[w] = i;
        ++received;
    }
    EXPECT_GT(received, 0);
    EXPECT_LT(received, kWriters * kEach) << "the queue overflowed: writes waited behind the thread";
    EXPECT_EQ(log.count(sendFailureLine(std::string(70000, 'x')), Poco::Message::PRIO_WARNING), 1u);
    EXPECT_EQ(log.count("UDP-Generic send failed: "), 1u);
    node.disconnect();
}

// Writes "w" to a node without a pause until stopped.
class EndlessWriter {
public:
    explicit EndlessWriter(UdpGenericImpl& node)
        : thread_([this, &node] {
              while (writing_) node.set("/send", "w");
          }) {}
    ~EndlessWriter() { stop(); }
    void stop() {
        writing_ = false;
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<bool> writing_{true};
    std::thread thread_;
};

TEST(UdpGenericImpl, WritesDuringDisconnectAreRefusedOrDropped) {
    LogCapture log;
    UdpPeer peer;
    UdpGenericImpl node("n1", "udp", "127.0.0.1", peer.port(), "", &log.logger());
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(node.connect());
        EndlessWriter writer(node);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        node.disconnect();
        EXPECT_FALSE(node.set("/send", "late"));
    }
}

// A stream of writes that never lets the queue run empty neither keeps the node's thread
// from taking datagrams nor from seeing that it must stop.
TEST(UdpGenericImpl, AnEndlessStreamOfWritesLetsDatagramsInAndTheNodeStop) {
    LogCapture log;
    UdpPeer peer;
    UdpGenericImpl node("n1", "udp", "127.0.0.1", peer.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    ValueInbox inbox;
    node.subscribe("/UDP/lastMessage", inbox.callback());
    const auto localPort = static_cast<uint16_t>(std::stoi(leaf(node, "localPort")));
    EndlessWriter writer(node);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.sendTo("in while sending", localPort);
    EXPECT_TRUE(inbox.waitFor(1)) << "the datagram was taken while writes streamed";
    node.disconnect(); // returns although the writer has not stopped
    writer.stop();
}

TEST(UdpGenericImpl, RefusesBadPathsAndWritesWhileDisconnected) {
    LogCapture log;
    UdpPeer peer;
    UdpGenericImpl node("n1", "udp", "127.0.0.1", peer.port(), "", &log.logger());
    EXPECT_FALSE(node.set("/send", "x"));
    EXPECT_TRUE(log.contains("UDP-Generic set: not connected"));
    auto refused = node.action("/UDP/send", "x");
    EXPECT_FALSE(refused->getValue<bool>("ok"));
    EXPECT_EQ(refused->getValue<std::string>("error"), "UDP-Generic action failed (path '/UDP/send')");

    ASSERT_TRUE(node.connect());
    for (const char* path : {"/Send", "/udp/send", "/send/", "/UDPsend", "send"}) {
        log.clear();
        EXPECT_FALSE(node.set(path, "x")) << path;
        EXPECT_TRUE(log.contains(std::string("UDP-Generic set: bad path '") + path + "'")) << path;
    }
    EXPECT_TRUE(node.action("/UDP/send", "x")->getValue<bool>("ok"));
    EXPECT_FALSE(node.unsubscribe("/never"));
}

TEST(UdpGenericImpl, UnknownHostFailsTheConnect) {
    LogCapture log;
    UdpGenericImpl node("n1", "udp", "not an address", 5000, "", &log.logger());
    EXPECT_FALSE(node.connect());
    EXPECT_EQ(node.state(), Failed);
    EXPECT_TRUE(log.contains("UDP-Generic connect failed: "));
    node.disconnect();
    EXPECT_TRUE(log.contains("Node udp-generic (n1) disconnect stub"));
}

TEST(TreeBuilders, LeavesAndDisplayText) {
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    nodes::addLeaf(children, "a", "string", "v", false);
    nodes::addLeaf(children, "b", "integer", "1", true);
    EXPECT_EQ(children->getObject(0)->size(), 3u);
    EXPECT_TRUE(children->getObject(1)->getValue<bool>("readonly"));

    EXPECT_EQ(nodes::truncateForDisplay(std::string(1024, 'x')).size(), 1024u);
    EXPECT_EQ(nodes::truncateForDisplay(std::string(1025, 'x')), std::string(1024, 'x') + "…");

    Poco::JSON::Array::Ptr numbers = new Poco::JSON::Array;
    numbers->add(1);
    numbers->add(2);
    EXPECT_EQ(nodes::jsonValueToText(numbers), "[1,2]");
    EXPECT_EQ(nodes::jsonValueToText(true), "true");
    EXPECT_EQ(nodes::jsonValueToText(std::string("text")), "text");
    EXPECT_EQ(nodes::jsonValueToText(Poco::Dynamic::Var()), "");
}
