// The front times a proxied caller as known only when the role its proxy names is one the
// handlers admit: the same test the handlers use.

#include "service/HttpFrontCallers.h"
#include "service/Roles.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

TEST(HttpFrontCallers, AProxiedCallerIsKnownOnlyWithARoleTheHandlersAdmit) {
    const Poco::Net::IPAddress proxy("10.77.0.1");
    const Poco::Net::IPAddress remote("10.77.0.2");
    const Poco::Net::IPAddress loopbackProxy("127.0.0.2");
    setTrustedProxies({proxy, loopbackProxy});
    struct Case {
        const char* what;
        Poco::Net::IPAddress peer;
        const char* role; // nullptr: no role header
        bool known;
    } cases[] = {
        {"proxy, admin", proxy, "admin", true},
        {"proxy, Operator", proxy, "Operator", true},
        {"proxy, viewer", proxy, "viewer", true},
        {"proxy, none", proxy, "none", false},
        {"proxy, empty role", proxy, "", false},
        {"proxy, unknown role", proxy, "root", false},
        {"proxy, no role header", proxy, nullptr, false},
        {"proxy on loopback, empty role", loopbackProxy, "", false},
        {"proxy on loopback, admin", loopbackProxy, "admin", true},
        {"remote naming admin", remote, "admin", false},
        {"loopback", Poco::Net::IPAddress("127.0.0.1"), nullptr, true},
        {"loopback naming none", Poco::Net::IPAddress("127.0.0.1"), "none", true},
    };
    for (const auto& c : cases) {
        Poco::Net::HTTPRequest head("POST", "/api/config/import", Poco::Net::HTTPMessage::HTTP_1_1);
        if (c.role)
            head.set("X-Norvelcom-Role", c.role);
        EXPECT_EQ(admittedCaller(head, c.peer), c.known) << c.what;
        if (!c.peer.isLoopback() || isTrustedProxy(c.peer))
            EXPECT_EQ(proxyNamesKnownRole(head, c.peer), c.known) << c.what << ": the handlers' test agrees";
    }
    setTrustedProxies({});
}

} // namespace
} // namespace tvq
