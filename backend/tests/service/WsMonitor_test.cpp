// The audio monitor's signalling through the WebSocket hub.
#include "facility/MonitorNetwork.h"
#include "facility/MonitorService.h"
#include "support/Eventually.h"
#include "support/WsTestHub.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

const bool kNetwork = test::PrivateNetworkEnvironment::install();

class WsMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::PrivateNetworkEnvironment::ready)
            GTEST_SKIP() << "no private network: " << test::PrivateNetworkEnvironment::problem;
        hub = std::make_unique<test::Hub>();
        hub->monitor = &monitor;
    }
    void TearDown() override { hub.reset(); }

    // The next message of the given type; other types are skipped.
    static std::string next(test::Browser& browser, const std::string& type)
    {
        for (int i = 0; i < 50; ++i) {
            const std::string text = browser.frame();
            if (text.find("\"type\":\"" + type + "\"") != std::string::npos)
                return text;
        }
        return {};
    }

    MonitorService monitor{Poco::Logger::get("monitor-test")};
    std::unique_ptr<test::Hub> hub;
};

TEST_F(WsMonitorTest, StartErrorsReachTheBrowser)
{
    test::Browser browser(hub->port());
    browser.skipWelcome();
    browser.send(R"({"type":"tolvareen.monitor.start","port":5004})");
    EXPECT_EQ(browser.frame(), R"({"type":"tolvareen.monitor.error","message":"missing multicast/port"})");
    browser.send(R"({"type":"tolvareen.monitor.start","multicastIp":"239.255.79.1","port":5004,"sampleRate":44100})");
    EXPECT_EQ(browser.frame(), R"({"type":"tolvareen.monitor.error","message":"only 48 kHz sources supported"})");
    EXPECT_EQ(monitor.sessionCount(), 0u);
}

TEST_F(WsMonitorTest, ASessionLivesAsLongAsItsConnection)
{
    {
        test::Browser browser(hub->port());
        browser.skipWelcome();
        // 70000 is carried in 16 bits: port 4464
        browser.send(R"({"type":"tolvareen.monitor.start","multicastIp":"239.255.79.2","port":70000,"channels":8,"left":2})");
        const std::string offer = next(browser, "tolvareen.monitor.offer");
        ASSERT_FALSE(offer.empty());
        EXPECT_NE(offer.find("\"sdpType\":\"offer\""), std::string::npos);
        EXPECT_FALSE(next(browser, "tolvareen.monitor.ice").empty());
        EXPECT_TRUE(test::eventually([] { return test::groupJoined("239.255.79.2"); }));
        EXPECT_EQ(monitor.sessionCount(), 1u);

        // Answers and candidates that make no sense are dropped; the connection goes on.
        browser.send(R"({"type":"tolvareen.monitor.answer","sdp":"garbage"})");
        browser.send(R"({"type":"tolvareen.monitor.ice","candidate":"candidate:x","mid":"video"})");
        browser.send(R"({"type":"tolvareen.monitor.ice"})");
        browser.send(R"({"type":"tolvareen.ping"})");
        EXPECT_FALSE(next(browser, "tolvareen.pong").empty());
    }
    EXPECT_TRUE(test::eventually([&] { return monitor.sessionCount() == 0; }));
    EXPECT_TRUE(test::eventually([] { return !test::groupJoined("239.255.79.2"); })) << "the stop finishes";
}

TEST_F(WsMonitorTest, StopEndsTheSession)
{
    test::Browser browser(hub->port());
    browser.skipWelcome();
    browser.send(R"({"type":"tolvareen.monitor.start","multicastIp":"239.255.79.3","port":5004})");
    ASSERT_FALSE(next(browser, "tolvareen.monitor.offer").empty());
    browser.send(R"({"type":"tolvareen.monitor.stop"})");
    browser.send(R"({"type":"tolvareen.ping"})");
    EXPECT_FALSE(next(browser, "tolvareen.pong").empty());
    EXPECT_EQ(monitor.sessionCount(), 0u);
    EXPECT_FALSE(test::groupJoined("239.255.79.3"));
}

} // namespace
} // namespace tvq
