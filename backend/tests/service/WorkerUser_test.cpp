// Whose share of the workers a request takes, and who may use their reserve: the administrator
// (loopback without a session, a trusted proxy naming admin) and /health, not every caller.

#include "service/front/WorkerUser.h"
#include "service/sessions/Roles.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

// decideCaller judges the peer address and headers, and workerUser turns that into a holder with a
// privilege flag and a key. The first part checks the flag, the second compares keys, since
// requests with equal keys draw on the same share.
TEST(WorkerUser, TheReserveIsTheAdministratorsAndAUserIsItsClientNetworkOrProxiedUser) {
    const Poco::Net::IPAddress proxy("10.77.0.1");
    // The list is process-wide, so it is emptied again at the end for the tests that follow.
    setTrustedProxies({proxy});
    struct Case {
        const char* what;
        const char* peer;
        const char* path;
        const char* role; // nullptr: no role header
        const char* user; // nullptr: no user header
        bool reserve;
    } cases[] = {
        {"loopback", "127.0.0.1", "/api/vars", nullptr, nullptr, true},
        {"another loopback address", "127.0.1.7", "/api/store", nullptr, nullptr, true},
        {"remote", "10.77.0.2", "/api/vars", nullptr, nullptr, false},
        {"remote naming admin", "10.77.0.2", "/api/vars", "admin", "ann", false},
        {"remote /health", "10.77.0.2", "/health?x=1", nullptr, nullptr, true},
        {"proxy naming admin", "10.77.0.1", "/api/vars", "admin", "ann", true},
        {"proxy naming operator", "10.77.0.1", "/api/vars", "operator", "bob", false},
        {"proxy naming no role", "10.77.0.1", "/api/vars", nullptr, nullptr, false},
        {"IPv6 remote", "2001:db8:1:2::5", "/api/vars", nullptr, nullptr, false},
        {"loopback mapped into IPv6", "::ffff:127.0.0.1", "/api/vars", nullptr, nullptr, true},
        {"proxy mapped into IPv6 naming admin", "::ffff:10.77.0.1", "/api/vars", "admin", "ann", true},
    };
    for (const auto& c : cases) {
        Poco::Net::HTTPRequest head("GET", c.path, Poco::Net::HTTPMessage::HTTP_1_1);
        if (c.role) head.set("X-Norvelcom-Role", c.role);
        if (c.user) head.set("X-Norvelcom-User", c.user);
        EXPECT_EQ(workerUser(head, decideCaller(head, Poco::Net::IPAddress(c.peer))).holder.privileged, c.reserve) << c.what;
    }

    // Keys are only compared with each other, so the test does not depend on how they are spelled.
    const auto keyOf = [](const char* peer, const char* role = nullptr, const char* user = nullptr) {
        Poco::Net::HTTPRequest head("GET", "/api/vars", Poco::Net::HTTPMessage::HTTP_1_1);
        if (role) head.set("X-Norvelcom-Role", role);
        if (user) head.set("X-Norvelcom-User", user);
        return workerUser(head, decideCaller(head, Poco::Net::IPAddress(peer))).holder.key;
    };
    // Both addresses share the first 64 bits, 2001:db8:1:2; the next line changes the fourth group
    // to 3 and so leaves that network.
    EXPECT_EQ(keyOf("2001:db8:1:2::5"), keyOf("2001:db8:1:2::9")) << "one IPv6 /64 is one user";
    EXPECT_NE(keyOf("2001:db8:1:2::5"), keyOf("2001:db8:1:3::5"));
    EXPECT_NE(keyOf("10.77.0.2"), keyOf("10.77.0.3"));
    EXPECT_EQ(keyOf("10.77.0.2"), keyOf("::ffff:10.77.0.2")) << "a mapped address is its IPv4 address";
    // The peer address and role are equal here, so only the user header can tell the two apart.
    EXPECT_NE(keyOf("10.77.0.1", "viewer", "ann"), keyOf("10.77.0.1", "viewer", "bob")) << "users behind one proxy";
    // Without a user header there is no name to go by, so even a trusted proxy's request is
    // counted by address.
    const Poco::Net::HTTPRequest bare("GET", "/");
    EXPECT_TRUE(workerUser(bare, decideCaller(bare, proxy)).byAddress) << "the proxy's own clients";
    setTrustedProxies({});
}

}  // namespace
}  // namespace tvq
