// The audio monitor's signalling through the WebSocket hub.
#include "facility/MonitorNetwork.h"
#include "facility/MonitorService.h"
#include "support/Eventually.h"
#include "support/WsTestHub.h"
#include "service/ProcessLimits.h"
#include "service/sessions/Roles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tvq {
namespace {

// Drives the monitor's signalling messages from test browsers through a real hub, then checks both
// the replies on the socket and the state behind them: the session count and the joined multicast
// groups. The fixture connects its own monitor to a fresh hub before a test opens a browser.
// Requests go out without waiting, so several tests send a ping afterwards and read up to its pong
// to know that the earlier messages were handled. The private network is installed during static
// initialization, before the tests run, and without it every test here is skipped.
const bool kNetwork = test::PrivateNetworkEnvironment::install();

class WsMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::PrivateNetworkEnvironment::ready)
            GTEST_SKIP() << "no private network: " << test::PrivateNetworkEnvironment::problem;
        hub = std::make_unique<test::Hub>();
        // The hub gets a plain pointer, so the monitor must outlive it; this is set before a
        // browser can connect and send a start.
        hub->monitor = &monitor;
    }
    void TearDown() override
    {
        // Runs after a skipped SetUp too, where hub is still null and the reset does nothing.
        hub.reset();
        // The proxy list is not part of the fixture, so without this a later test would still
        // believe role headers from loopback.
        setTrustedProxies({});
    }

    // Role headers from this test's browsers are believed, as from a reverse proxy.
    static void trustLoopbackProxy() { setTrustedProxies({Poco::Net::IPAddress("127.0.0.1")}); }

    // Sends a ping and reads up to its pong; counts the monitor errors with the given message
    // on the way. -1 when no pong came.
    static int errorsUntilPong(test::Browser& browser, const std::string& message)
    {
        browser.send(R"({"type":"tolvareen.ping"})");
        const std::string error = R"({"type":"tolvareen.monitor.error","message":")" + message + "\"}";
        int errors = 0;
        // Counts by exact text, so offers, candidates and other errors are passed over. Ten starts
        // of which one is accepted give 9. The loop bound keeps a stream without a pong from
        // running forever.
        for (int i = 0; i < 100000; ++i) {
            const std::string text = browser.frame();
            if (text == error)
                ++errors;
            else if (text.find(R"("type":"tolvareen.pong")") != std::string::npos)
                return errors;
            else if (text.empty() && browser.lastFlags == 0)
                return -1;
        }
        return -1;
    }

    // The next message of the given type; other types are skipped.
    static std::string next(test::Browser& browser, const std::string& type)
    {
        // Skipped messages are consumed, so callers must ask for types in the order they arrive. A
        // receive that yields nothing also uses up one of the 50 tries.
        for (int i = 0; i < 50; ++i) {
            const std::string text = browser.frame();
            if (text.find("\"type\":\"" + type + "\"") != std::string::npos)
                return text;
        }
        return {};
    }

    // Declared before hub so that it is destroyed after it.
    MonitorService monitor{Poco::Logger::get("monitor-test")};
    std::unique_ptr<test::Hub> hub;
};

TEST_F(WsMonitorTest, StartErrorsReachTheBrowser)
{
    test::Browser browser(hub->port());
    browser.skipWelcome();
    browser.send(R"({"type":"tolvareen.monitor.start","port":5004})");
    EXPECT_EQ(browser.frame(), R"({"type":"tolvareen.monitor.error","message":"missing multicast/port"})");
    // Address and port are both present this time, so the request gets past the first check and
    // fails on the sample rate.
    browser.send(R"({"type":"tolvareen.monitor.start","multicastIp":"239.255.79.1","port":5004,"sampleRate":44100})");
    EXPECT_EQ(browser.frame(), R"({"type":"tolvareen.monitor.error","message":"only 48 kHz sources supported"})");
    EXPECT_EQ(monitor.sessionCount(), 0u);
}

TEST_F(WsMonitorTest, ASessionLivesAsLongAsItsConnection)
{
    {
        // The inner scope closes the connection without sending a stop, so the session can only
        // end through the disconnect.
        test::Browser browser(hub->port());
        browser.skipWelcome();
        browser.send(R"({"type":"tolvareen.monitor.start","multicastIp":"239.255.79.2","port":4464,"channels":8,"left":2})");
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
    // The hub notices the closed connection on its own time, hence the polling.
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
    // Checked without polling: the stop was sent before the ping, so session and group must be
    // gone once the pong is here.
    EXPECT_EQ(monitor.sessionCount(), 0u);
    EXPECT_FALSE(test::groupJoined("239.255.79.3"));
}

TEST_F(WsMonitorTest, OnlyAdminsStartSessionsAndPortsStayWithinSixteenBits)
{
    trustLoopbackProxy();
    const std::string start = R"({"type":"tolvareen.monitor.start","multicastIp":"239.255.79.4","port":5004})";
    for (const char* role : {"viewer", "operator", "nobody"}) {
        test::Browser browser(hub->port(), role);
        browser.skipWelcome();
        browser.send(start);
        EXPECT_EQ(browser.frame(), R"({"type":"tolvareen.monitor.error","message":"admin role required"})") << role;
    }
    test::Browser admin(hub->port(), "admin");
    admin.skipWelcome();
    // 65536 is one past the largest 16-bit port. Cut to 16 bits, 66560 would become 1024 and -1
    // would become 65535, both plausible ports; the last value does not fit in 32 bits either.
    for (const char* port : {"65536", "66560", "-1", "99999999999"}) {
        admin.send(std::string(R"({"type":"tolvareen.monitor.start","multicastIp":"239.255.79.4","port":)") + port +
                   "}");
        EXPECT_EQ(admin.frame(), R"({"type":"tolvareen.monitor.error","message":"port out of range"})") << port;
    }
    EXPECT_EQ(monitor.sessionCount(), 0u);
    EXPECT_FALSE(test::groupJoined("239.255.79.4"));
}

// 2,000 start requests, half from a viewer and half from an admin on many connections of one
// address: the viewer's are refused, the admin gets the per-client bound of sessions and a
// clear refusal for the rest, and the hub goes on serving.
TEST_F(WsMonitorTest, AFloodOfStartsIsBoundedAndRefusedClearly)
{
    trustLoopbackProxy();
    raiseOpenFileLimit(hub->logger); // as the service does at start
    constexpr int kAdminConnections = 100;
    constexpr int kStartsPerConnection = 10;
    constexpr int kViewerStarts = 1000;
    const std::string start = R"({"type":"tolvareen.monitor.start","multicastIp":"239.255.79.5","port":5004})";

    test::Browser viewer(hub->port(), "viewer");
    viewer.skipWelcome();
    // No reply is read while sending; the refusals pile up until errorsUntilPong drains them.
    for (int i = 0; i < kViewerStarts; ++i)
        viewer.send(start);

    std::vector<std::unique_ptr<test::Browser>> admins;
    for (int c = 0; c < kAdminConnections; ++c) {
        admins.push_back(std::make_unique<test::Browser>(hub->port(), "admin"));
        admins.back()->skipWelcome();
        for (int i = 0; i < kStartsPerConnection; ++i)
            admins.back()->send(start);
    }

    EXPECT_EQ(errorsUntilPong(viewer, "admin role required"), kViewerStarts);
    const std::string perClient =
        "too many monitor sessions for this client (at most " + std::to_string(MonitorLimits::kMaxSessionsPerClient) + ")";
    int refused = 0;
    int withSession = 0;
    for (auto& admin : admins) {
        const int errors = errorsUntilPong(*admin, perClient);
        ASSERT_GE(errors, 0) << "the hub still answers";
        refused += errors;
        // Fewer than ten refusals means that at least one start on this connection was accepted.
        if (errors < kStartsPerConnection)
            ++withSession;
    }
    EXPECT_EQ(monitor.sessionCount(), MonitorLimits::kMaxSessionsPerClient);
    // Equal to the session count above, so the sessions are spread one to a connection.
    EXPECT_EQ(std::size_t(withSession), MonitorLimits::kMaxSessionsPerClient);
    // Connections without a session must have had all ten starts refused. Were the bound 4, that
    // would be 96 * 10 = 960; refusals on the connections with a session come on top, hence "at
    // least".
    EXPECT_GE(refused, (kAdminConnections - int(MonitorLimits::kMaxSessionsPerClient)) * kStartsPerConnection);

    // A new browser is served as before; closing the admins ends their sessions.
    test::Browser later(hub->port());
    later.skipWelcome();
    // No monitor error has the text "none", so 0 simply means that the pong came.
    EXPECT_EQ(errorsUntilPong(later, "none"), 0);
    admins.clear();
    EXPECT_TRUE(test::eventually([&] { return monitor.sessionCount() == 0; }, 60));
}

} // namespace
} // namespace tvq
