// The discovery interface on a network of link-local addresses only, in a network namespace
// of its own. The only test of its file: the namespace must be entered before any thread of
// the process starts, or the HTTP workers would still see the machine's interfaces.

#include "ApiTestEnv.h"

#include "facility/DiscoveryService.h"
#include "support/NetNamespace.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::ApiEnv;
using test::expectRoutes;

// Two devices and this machine on one switch without DHCP: only link-local addresses. GET
// /api/nics leaves them out, yet discovery can be pinned to the one this machine has.
TEST(LinkLocalInterface, DiscoveryCanBePinnedToALinkLocalAddressOfThisMachine) {
    test::NetNamespace ns;
    if (!ns.enter()) GTEST_SKIP() << ns.error();
    if (!ns.addVethPair("tvqll0", "169.254.7.1", "tvqll1", "169.254.7.2")) GTEST_SKIP() << ns.error();
    test::LogCapture log;
    DiscoveryService discovery(log.logger());
    test::ApiTempDir dir;
    test::ApiExtras extras;
    extras.discovery = &discovery;
    ApiEnv env(dir.path(), extras);
    expectRoutes(env, {
        {"GET", "/api/nics", "", 200, R"({"current":"","nics":[]})"},
        {"POST", "/api/discovery/interface", R"({"ip":"169.254.7.9"})", 400,
         R"({"error":"ip must be empty or an IPv4 address of this machine's network interfaces","ok":false})"},
        {"POST", "/api/discovery/interface", R"({"ip":"169.254.7.1"})", 200, R"({"ip":"169.254.7.1","ok":true})"},
    });
    EXPECT_EQ(env.database->getSetting("discovery.interface", ""), "169.254.7.1");
}

}  // namespace
}  // namespace tvq
