// The front reads no body of a request whose handler refuses it whatever the body holds, and
// reads every other one: the head tells the same as the routing point and the REST gate.
#include "service/RefusedByHead.h"

#include "service/sessions/Roles.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/File.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

namespace tvq {
namespace {

// Runs a table of request heads through decideCaller and then refusedByHead and compares the
// verdict with the expected one, so no server is started and no body is sent. The rows vary the
// method, target, peer address, role header, session cookie and Origin. They are judged against
// process-wide state built first: a password kept in a temporary folder, one live session and one
// trusted proxy. That state has to stand before the loop, since the session token goes into a head
// there and the verdicts depend on it.
TEST(RefusedByHead, TellsTheRefusalsTheHeadAlreadyDecides) {
    Poco::TemporaryFile folder;
    folder.createDirectories();
    SessionAuth::init(folder.path() + "/ui_password.dat");
    ASSERT_TRUE(SessionAuth::setPassword("secret-enough"));
    const std::string token = SessionAuth::createSession();
    // The addresses are plain values handed to decideCaller; nothing binds or connects to them.
    // One is listed as a proxy and the remote one is not, so the same role header can be tried
    // from both: admin importing from the proxy is let through, admin from the remote is refused.
    const Poco::Net::IPAddress proxy("10.78.0.1"), remote("10.78.0.2"), loopback("127.0.0.1");
    setTrustedProxies({proxy});
    // A true verdict lets the front answer without reading the body, so a head that does not
    // settle the matter has to give false. The proxied viewer shows both: its POST is refused
    // here, its PATCH is left to the routes.
    struct Case {
        const char* what;
        const char* method;
        const char* target;
        Poco::Net::IPAddress peer;
        const char* role;   // nullptr: no role header
        bool session;       // with a live session cookie
        const char* origin; // nullptr: no Origin header
        bool refused;
    } cases[] = {
        {"proxied viewer importing", "POST", "/api/config/import", proxy, "viewer", false, nullptr, true},
        {"proxied operator deleting a node", "DELETE", "/api/nodes/3", proxy, "operator", false, nullptr, true},
        {"proxied admin importing", "POST", "/api/config/import", proxy, "admin", false, nullptr, false},
        {"proxied viewer, PATCH (the routes decide)", "PATCH", "/api/nodes/3", proxy, "viewer", false, nullptr, false},
        {"proxied caller without a role", "POST", "/api/config/import", proxy, "none", false, nullptr, true},
        {"remote without a session", "POST", "/api/config/import", remote, nullptr, false, nullptr, true},
        {"remote with a session (standalone admin)", "POST", "/api/config/import", remote, nullptr, true, nullptr,
         false},
        {"remote naming admin, not a proxy", "POST", "/api/rules", remote, "admin", false, nullptr, true},
        {"loopback", "POST", "/api/config/import", loopback, nullptr, false, nullptr, false},
        {"loopback, a foreign page", "POST", "/api/rules", loopback, nullptr, false, "http://evil.example", true},
        {"loopback, no route", "POST", "/api", loopback, nullptr, false, nullptr, true},
        {"loopback, no route either", "POST", "/api//", loopback, nullptr, false, nullptr, true},
        {"a login from anyone", "POST", "/api/login", remote, nullptr, false, nullptr, false},
        {"a preflight", "OPTIONS", "/api/config/import", remote, nullptr, false, nullptr, false},
        {"the web app", "POST", "/index.html", remote, nullptr, false, nullptr, false},
        {"/health", "POST", "/health", remote, nullptr, false, nullptr, false},
        {"/api/me without login", "POST", "/api/me", remote, nullptr, false, nullptr, false},
        {"proxied viewer reading", "GET", "/api/nodes", proxy, "viewer", false, nullptr, false},
    };
    for (const auto& c : cases) {
        Poco::Net::HTTPRequest head(c.method, c.target, Poco::Net::HTTPMessage::HTTP_1_1);
        head.set("Host", "tolvareen.example:9164");
        if (c.role)
            head.set("X-Norvelcom-Role", c.role);
        if (c.session)
            head.set("Cookie", std::string(SessionAuth::kCookieName) + "=" + token);
        if (c.origin)
            head.set("Origin", c.origin);
        EXPECT_EQ(refusedByHead(head, decideCaller(head, c.peer)), c.refused) << c.what;
    }
    // The proxy list and the password outlive this test within the process, so both are reset, and
    // that while the temporary folder still exists.
    setTrustedProxies({});
    SessionAuth::setPassword("");
}

} // namespace
} // namespace tvq
