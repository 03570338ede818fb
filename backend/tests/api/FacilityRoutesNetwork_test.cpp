// Routes that start network listeners (the syslog receiver, the Livewire controller), run
// inside a network namespace of the test's own: those listen on every interface of their host.

#include "ApiTestEnv.h"

#include "facility/FacilityNetwork.h"
#include "facility/DiscoveryService.h"
#include "facility/LivewireController.h"
#include "support/Eventually.h"
#include "facility/SyslogServer.h"

#include <Poco/Net/DatagramSocket.h>
#include <gtest/gtest.h>

namespace tvq {
namespace {

const bool networkInstalled = test::FacilityNetworkEnvironment::install();

TEST(FacilityRoutesNetwork, SwitchOnAndABusyPort) {
    TVQ_NEEDS_FACILITY_NETWORK();
    constexpr int kPort = 15515;
    test::LogCapture log;
    SyslogServer syslog(kPort, 10, log.logger());
    test::ApiTempDir dir;
    test::ApiEnv env(dir.path(), test::ApiExtras{&syslog, nullptr});
    {
        Poco::Net::DatagramSocket blocker(Poco::Net::SocketAddress("0.0.0.0", kPort), false);
        auto reply = env.call("POST", "/api/syslog/enabled", R"({"enabled":true})");
        EXPECT_EQ(reply.status, 200);
        // The text names the port this server was given, not the standard one.
        EXPECT_EQ(reply.body, R"({"enabled":false,"error":"could not bind UDP/15515","ok":true})");
        EXPECT_EQ(env.database->getSetting("syslog.enabled", ""), "0");
    }
    for (int i = 0; i < 2; ++i) {
        auto reply = env.call("POST", "/api/syslog/enabled", R"({"enabled":true})");
        EXPECT_EQ(reply.body, R"({"enabled":true,"ok":true})");
    }
    EXPECT_EQ(env.database->getSetting("syslog.enabled", ""), "1");
    EXPECT_EQ(env.call("GET", "/api/syslog/enabled").body, R"({"enabled":true,"ok":true,"port":15515})");
    EXPECT_EQ(log.count("lauscht auf UDP/15515"), 1u);
    EXPECT_EQ(env.call("POST", "/api/syslog/enabled", R"({"enabled":false})").body, R"({"enabled":false,"ok":true})");
}

TEST(FacilityRoutesNetwork, InterfaceChangeRestartsTheLivewireController) {
    TVQ_NEEDS_FACILITY_NETWORK();
    auto peer = test::FacilityNetwork::startPeer();
    ASSERT_TRUE(peer);
    test::LogCapture log;
    LivewireController livewire(log.logger());
    test::ApiTempDir dir;
    test::ApiExtras extras;
    extras.livewire = &livewire;
    test::ApiEnv env(dir.path(), extras);
    auto reply = env.call("POST", "/api/discovery/interface", "{}");
    EXPECT_EQ(reply.status, 503); // no discovery service: the family is off
    DiscoveryService discovery(log.logger());
    extras.discovery = &discovery;
    test::ApiTempDir dir2;
    test::ApiEnv env2(dir2.path(), extras);
    reply = env2.call("POST", "/api/discovery/interface", R"({"ip":"10.78.0.1"})");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, R"({"ip":"10.78.0.1","ok":true})");
    EXPECT_EQ(env2.database->getSetting("discovery.interface", ""), "10.78.0.1");
    // The restarted controller asks the peer's network for advertisements at once.
    EXPECT_TRUE(peer->waitFor("READ 4001", 1));
    reply = env2.call("POST", "/api/discovery/interface", "{}");
    EXPECT_EQ(reply.body, R"({"ip":"","ok":true})");
    EXPECT_EQ(env2.database->getSetting("discovery.interface", "x"), "");
    livewire.stop();
}

}  // namespace
}  // namespace tvq
