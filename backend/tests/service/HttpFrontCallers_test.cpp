// The front times a proxied caller as known only when the role its proxy names is one the
// handlers admit: the same test the handlers use.

#include "service/front/HttpFrontCallers.h"
#include "service/sessions/Caller.h"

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
        const Caller caller = decideCaller(head, c.peer);
        EXPECT_EQ(caller.admitted(), c.known) << c.what;
        if (!caller.thisMachine) {
            EXPECT_EQ(caller.vouched(), c.known) << c.what << ": the proxy vouches for it";
        }
    }
    setTrustedProxies({});
}

TEST(HttpFrontCallers, ASpooledBodyCountsAgainstTheProxysUserOrElseTheAddress) {
    const Poco::Net::IPAddress proxy("10.77.0.1");
    setTrustedProxies({proxy});
    const auto callerOf = [&](const char* role, const char* user) {
        Poco::Net::HTTPRequest head("POST", "/api/config/import", Poco::Net::HTTPMessage::HTTP_1_1);
        head.set("X-Norvelcom-Role", role);
        head.set("X-Norvelcom-User", user);
        return spoolCaller(decideCaller(head, proxy));
    };
    EXPECT_NE(callerOf("admin", "ann").key, callerOf("admin", "bob").key) << "users behind one proxy";
    EXPECT_EQ(callerOf("admin", "ann").label, "user \"ann\" via 10.77.0.1");
    EXPECT_EQ(callerOf("none", "ann").key, callerOf("", "bob").key) << "not vouched for: the address";
    EXPECT_EQ(callerOf("none", "ann").label, "10.77.0.1");
    // The spool's reserve is for admins and loopback only.
    EXPECT_TRUE(callerOf("admin", "ann").privileged);
    EXPECT_FALSE(callerOf("operator", "ann").privileged);
    EXPECT_FALSE(callerOf("none", "ann").privileged);
    Poco::Net::HTTPRequest head("POST", "/api/config/import", Poco::Net::HTTPMessage::HTTP_1_1);
    head.set("X-Norvelcom-Role", "viewer");
    EXPECT_TRUE(spoolCaller(decideCaller(head, Poco::Net::IPAddress("127.0.0.1"))).privileged) << "loopback";
    // A password login is no admin to the spool's reserve (it was until logins from many places
    // took it), and its client shares one caller's share whatever its logins.
    Poco::Net::HTTPRequest direct("POST", "/api/config/import", Poco::Net::HTTPMessage::HTTP_1_1);
    const SpoolBudget::Caller login = spoolCaller(decideCaller(direct, Poco::Net::IPAddress("10.77.0.9")));
    EXPECT_FALSE(login.privileged);
    EXPECT_EQ(login.client, "client 10.77.0.9");
    setTrustedProxies({});
}

} // namespace
} // namespace tvq
