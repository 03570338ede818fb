// The reserve every pool keeps for the administrator is for this machine and a proxy's admin, not
// for whoever logged in with the password; a caller's client is its network, behind a trusted
// proxy the client the proxy forwards.

#include "service/sessions/Roles.h"
#include "service/sessions/ShareCaller.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

TEST(ShareCaller, WhoMayTakeTheReserveAndWhichClientsShareACallerDrawsOnTableOfCases) {
    const Poco::Net::IPAddress proxy("10.77.0.1"), loopbackProxy("127.0.0.2");
    setTrustedProxies({proxy, loopbackProxy});
    setStandaloneAdmin(true); // a password login is an admin to the handlers: still no reserve
    struct Case {
        const char* what;
        const char* peer;
        const char* role;      // nullptr: no role header
        const char* forwarded; // X-Forwarded-For; nullptr: none
        bool privileged;
        const char* client;
    } cases[] = {
        {"this machine", "127.0.0.1", nullptr, nullptr, true, ""},
        {"this machine naming a role", "127.0.0.9", "viewer", nullptr, true, ""},
        {"a remote caller (a password login)", "10.77.0.2", nullptr, nullptr, false, "client 10.77.0.2"},
        {"a remote caller naming admin", "10.77.0.2", "admin", nullptr, false, "client 10.77.0.2"},
        {"an IPv6 caller counts as its /64", "2001:db8:1:2::77", nullptr, nullptr, false,
         "client 2001:db8:1:2::/64"},
        {"IPv4 mapped into IPv6", "::ffff:10.77.0.3", nullptr, nullptr, false, "client 10.77.0.3"},
        {"a proxy's admin", "10.77.0.1", "admin", "192.0.2.7", true, "client 192.0.2.7 via 10.77.0.1"},
        {"a proxy's Admin, any case", "10.77.0.1", "Admin", nullptr, true, ""},
        {"a proxy's operator", "10.77.0.1", "operator", "192.0.2.7", false, "client 192.0.2.7 via 10.77.0.1"},
        {"a proxy leaving login to the service", "10.77.0.1", nullptr, "2001:db8:5::9", false,
         "client 2001:db8:5::/64 via 10.77.0.1"},
        {"a proxy naming no known role", "10.77.0.1", "root", "192.0.2.7", false, "client 192.0.2.7 via 10.77.0.1"},
        {"a proxy on this machine leaving login to the service", "127.0.0.2", nullptr, "192.0.2.8", false,
         "client 192.0.2.8 via 127.0.0.2"},
        {"a proxy on this machine naming admin", "127.0.0.2", "admin", nullptr, true, ""},
        {"a proxy forwarding no client", "10.77.0.1", "viewer", nullptr, false, ""},
        {"a forwarded address from no proxy is not read", "10.77.0.2", nullptr, "192.0.2.9", false,
         "client 10.77.0.2"},
    };
    for (const auto& c : cases) {
        Poco::Net::HTTPRequest head("GET", "/ws", Poco::Net::HTTPMessage::HTTP_1_1);
        if (c.role)
            head.set("X-Norvelcom-Role", c.role);
        if (c.forwarded)
            head.set("X-Forwarded-For", c.forwarded);
        const Poco::Net::IPAddress peer(c.peer);
        EXPECT_EQ(privilegedCaller(head, peer), c.privileged) << c.what;
        EXPECT_EQ(shareClient(head, peer), c.client) << c.what;
    }
    setTrustedProxies({});
}

} // namespace
} // namespace tvq
