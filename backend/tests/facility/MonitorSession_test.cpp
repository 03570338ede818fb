/*
 * Drives single MonitorSession objects without the service, sending real multicast RTP to them in
 * the private network. The tests start a session, wait until its group is joined, send datagrams
 * and compare the sample frames it has read. They cover separation by group, unusable datagrams,
 * invalid channel counts and stopping. The messages a session sends are collected in the fixture.
 */
#include "facility/MonitorNetwork.h"
#include "facility/MonitorSession.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace tvq {
namespace {

const bool kNetwork = test::PrivateNetworkEnvironment::install();

// Holds the texts sent by the sessions of one test. Sessions report from threads of their own, so
// sent is only touched with the mutex held.
class MonitorSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::PrivateNetworkEnvironment::ready)
            GTEST_SKIP() << "no private network: " << test::PrivateNetworkEnvironment::problem;
    }
    std::shared_ptr<MonitorSession> session(uint64_t key, const std::string& group, uint16_t port, int channels = 2)
    {
        MonitorStartParams p;
        p.multicastIp = group;
        p.port = port;
        p.channels = channels;
        // The callback captures the fixture. That works because the sessions are locals of a test
        // body and so are released before the fixture is destroyed.
        return std::make_shared<MonitorSession>(key, p, [this](const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            sent.push_back(text);
        }, "", "", logger);
    }
    bool sentContains(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& t : sent)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
    Poco::Logger& logger = Poco::Logger::get("monitor-test");
    std::mutex mutex;
    std::vector<std::string> sent;
};

TEST_F(MonitorSessionTest, ReadsOnlyItsOwnGroupOnASharedPort)
{
    auto a = session(1, "239.255.78.1", 5004);
    auto b = session(2, "239.255.78.2", 5004);
    ASSERT_TRUE(a->start());
    ASSERT_TRUE(b->start());
    // Multicast sent before the join is lost, which would leave the exact counts below out of
    // reach.
    ASSERT_TRUE(test::eventually([] { return test::groupJoined("239.255.78.1") && test::groupJoined("239.255.78.2"); }));

    test::RtpSender sender;
    for (int i = 0; i < 40; ++i)
        sender.sendL24("239.255.78.1", 5004, 48); // 1 ms packets: 40 ms of audio
    for (int i = 0; i < 10; ++i)
        sender.sendL24("239.255.78.2", 5004, 48);
    for (int i = 0; i < 5; ++i)
        sender.sendL24("239.255.78.3", 5004, 48); // nobody's group
    // Expected are 40 * 48 = 1920 frames for a and 10 * 48 = 480 for b. The five packets to the
    // third group must show up in neither.
    EXPECT_TRUE(test::eventually([&] { return a->sampleFramesRead() == 40 * 48 && b->sampleFramesRead() == 10 * 48; }))
        << a->sampleFramesRead() << " / " << b->sampleFramesRead();
    // eventually() returns as soon as the counts match; the pause gives stray packets time to
    // arrive and spoil them.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(a->sampleFramesRead(), 40u * 48);
    EXPECT_EQ(b->sampleFramesRead(), 10u * 48);

    a->stop();
    EXPECT_FALSE(a->receiving());
    // stop() has left the group by the time it returns, and the other session on the same port
    // keeps its own membership.
    EXPECT_FALSE(test::groupJoined("239.255.78.1"));
    EXPECT_TRUE(test::groupJoined("239.255.78.2"));
    b->stop();
    EXPECT_FALSE(test::groupJoined("239.255.78.2"));
}

TEST_F(MonitorSessionTest, ForeignDatagramsAreDropped)
{
    auto s = session(3, "239.255.78.4", 5006);
    ASSERT_TRUE(s->start());
    ASSERT_TRUE(test::eventually([] { return test::groupJoined("239.255.78.4"); }));
    // RtpSender can only build valid packets, so a plain socket sends the bad ones, set to the
    // same multicast interface.
    Poco::Net::DatagramSocket raw(Poco::Net::SocketAddress(test::PrivateNetwork::clientAddress, 0));
    in_addr local{};
    local.s_addr = inet_addr(test::PrivateNetwork::clientAddress);
    raw.impl()->setRawOption(IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local);
    std::vector<uint8_t> notRtp(300, 0x41); // version 1
    raw.sendTo(notRtp.data(), int(notRtp.size()), Poco::Net::SocketAddress("239.255.78.4", 5006));
    raw.sendTo(notRtp.data(), 0, Poco::Net::SocketAddress("239.255.78.4", 5006));
    test::RtpSender sender;
    // A good packet after the bad ones shows that the receive thread survived both, including the
    // empty datagram. Exactly 48 frames means neither added samples.
    sender.sendL24("239.255.78.4", 5006, 48);
    EXPECT_TRUE(test::eventually([&] { return s->sampleFramesRead() == 48; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(s->sampleFramesRead(), 48u);
    s->stop();
}

TEST_F(MonitorSessionTest, BadChannelCountEndsOnlyTheReceiveThread)
{
    // These are the values just outside the valid range of 1 to 64. start() still succeeds,
    // because only receiving is given up.
    for (int channels : {0, 65}) {
        auto s = session(uint64_t(4 + channels), "239.255.78.5", 5008, channels);
        ASSERT_TRUE(s->start());
        EXPECT_TRUE(test::eventually([&] { return !s->receiving(); })) << channels;
        EXPECT_FALSE(test::groupJoined("239.255.78.5"));
        EXPECT_TRUE(test::eventually([&] { return sentContains("tolvareen.monitor.offer"); }))
            << "the peer connection stays up";
        s->stop();
    }
}

TEST_F(MonitorSessionTest, StopIsIdempotent)
{
    auto s = session(9, "239.255.78.6", 5010);
    ASSERT_TRUE(s->start());
    // Waits until the receive thread is running, so the first stop() has something to end and the
    // second finds it already gone.
    ASSERT_TRUE(test::eventually([&] { return s->receiving(); }));
    s->stop();
    s->stop();
    EXPECT_FALSE(s->receiving());
    EXPECT_FALSE(test::groupJoined("239.255.78.6"));
}

} // namespace
} // namespace tvq
