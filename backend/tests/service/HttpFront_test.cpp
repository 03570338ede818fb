// The HTTP front over real HTTP on loopback: fixed answers, CORS, routing and the checks that
// keep foreign web pages and rebound host names out.

#include "FrontTestServer.h"
#include "support/LogCapture.h"

#include "service/front/Cors.h"
#include "service/front/RequestChecks.h"
#include "service/sessions/Roles.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <cstring>

namespace tvq {
namespace {

using test::request;

// Gives each test its own front server on a loopback port, a fresh directory for the password file
// and a captured log. No password is ever set here, so what a request may do depends on its peer
// address, its headers and the trusted proxy list.
class HttpFrontTest : public ::testing::Test {
protected:
    // The directory has to exist before SessionAuth is pointed at a file inside it, and both come
    // before the server starts answering. The file itself is not there yet, which is the "no
    // password set" state that the proxy test below relies on.
    void SetUp() override {
        dir_.createDirectories();
        SessionAuth::init(dir_.path() + "/ui_password.dat");
        server_ = std::make_unique<test::FrontTestServer>(log_.logger());
    }
    test::Reply get(const std::string& uri, const std::map<std::string, std::string>& h = {}) {
        return request(server_->host(), server_->port(), "GET", uri, "", h);
    }
    test::Reply call(const std::string& method, const std::string& uri, const std::string& body = "",
                     const std::map<std::string, std::string>& h = {}) {
        return request(server_->host(), server_->port(), method, uri, body, h);
    }

    Poco::TemporaryFile dir_{};
    test::LogCapture log_;
    // Declared last so that it is destroyed first: the server logs through log_ and must be gone
    // before the capture and the directory are.
    std::unique_ptr<test::FrontTestServer> server_;
};

// A trailing slash or a query must not change the route.
TEST_F(HttpFrontTest, HealthAnswersEveryMethodWithFixedBody) {
    for (const char* uri : {"/health", "/health/", "/health?x=1"}) {
        for (const char* method : {"GET", "POST"}) {
            auto r = call(method, uri);
            EXPECT_EQ(r.status, 200) << uri;
            EXPECT_EQ(r.body, R"({"status":"ok","service":"tolvareen"})");
            EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");
            EXPECT_EQ(r.header("Cache-Control"), "no-store");
        }
    }
    // The log keeps the request target as it was sent, query included.
    EXPECT_TRUE(log_.contains("POST /health?x=1"));
}

// The whole body is compared as one string, so a changed key order or an added field fails here
// too. The trailing slash in the GET and its absence in the refused calls cover both spellings of
// the path.
TEST_F(HttpFrontTest, ManifestBodyIsExactAndGetOnly) {
    auto r = get("/api/manifest/");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body,
              R"({"ok":true,"plugin":"tolvareen","routes":{"http_prefix":"/plugin/tolvareen/",)"
              R"("ws_prefix":"/plugin/tolvareen/"},"version":"35.1106","view":{"category":"Tools",)"
              R"("id":"tolvareen","label":"Tolvareen","order":60}})");
    // A Content-Length equal to the body also shows that the reply was sent with a known length
    // and not chunked.
    EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));
    for (const char* method : {"POST", "HEAD"}) {
        auto bad = call(method, "/api/manifest");
        EXPECT_EQ(bad.status, 405);
        // A reply to HEAD carries no body, so the error text can be compared for POST alone.
        if (std::string(method) == "POST") {
            EXPECT_EQ(bad.body, R"({"ok":false,"error":"GET only"})");
        }
    }
}

TEST_F(HttpFrontTest, UnknownPathsGetPlainTextNotFound) {
    // Paths without a file extension are client routes of the web app when it is built in,
    // so these carry one: none of them may reach health, the API or the WebSocket.
    for (const char* uri : {"/nothing.txt", "/healthz.txt", "/apix.txt", "/API/nodes.txt", "/ws/deeper.txt"}) {
        // Routes match whole path segments and respect case: "/healthz.txt" and "/apix.txt" merely
        // begin like a route, and "/API/nodes.txt" differs from "/api" in case. All of them must
        // end in the plain text 404, not in the API's JSON one.
        auto r = get(uri);
        EXPECT_EQ(r.status, 404) << uri;
        EXPECT_EQ(r.body, "404 Not Found") << uri;
        EXPECT_EQ(r.header("Content-Type"), "text/plain; charset=utf-8");
    }
}

// Without the Access-Control-Request headers the answer lists the defaults; with them it repeats
// what was asked, so PUT comes back as just "PUT". With no Origin sent there is no Allow-Origin,
// even though development origins are on.
TEST_F(HttpFrontTest, PreflightDefaultsAndEchoes) {
    test::DevOrigins dev(true);
    auto r = call("OPTIONS", "/api/nodes");
    EXPECT_EQ(r.status, 204);
    EXPECT_EQ(r.header("Access-Control-Allow-Methods"), "GET, POST, PUT, PATCH, DELETE, OPTIONS");
    EXPECT_EQ(r.header("Access-Control-Allow-Headers"), "Content-Type, Authorization");
    EXPECT_EQ(r.header("Access-Control-Max-Age"), "600");
    EXPECT_FALSE(r.has("Access-Control-Allow-Origin"));

    auto echo = call("OPTIONS", "/ws", "",
                     {{"Access-Control-Request-Method", "PUT"},
                      {"Access-Control-Request-Headers", "X-Thing"},
                      {"Origin", "http://localhost:5173"}});
    EXPECT_EQ(echo.status, 204);
    EXPECT_EQ(echo.header("Access-Control-Allow-Methods"), "PUT");
    EXPECT_EQ(echo.header("Access-Control-Allow-Headers"), "X-Thing");
    EXPECT_EQ(echo.header("Access-Control-Allow-Origin"), "http://localhost:5173");
    EXPECT_EQ(echo.header("Access-Control-Allow-Credentials"), "true");
    // The reply differs by origin, so a cache must not hand one origin's copy to another.
    EXPECT_EQ(echo.header("Vary"), "Origin");
}

// An origin is compared as a whole string: another port (5174), another scheme (https) or a
// trailing slash is enough to make it foreign.
TEST_F(HttpFrontTest, DevelopmentBuildGivesCorsHeadersOnlyToTheTwoDevelopmentOrigins) {
    test::DevOrigins dev(true);
    struct Case {
        const char* origin;
        bool allowed;
    } cases[] = {{"http://localhost:5173", true},   {"http://127.0.0.1:5173", true},
                 {"http://localhost:5174", false},  {"https://localhost:5173", false},
                 {"http://localhost:5173/", false}, {"http://evil.example", false}};
    for (const auto& c : cases) {
        auto pre = call("OPTIONS", "/api/me", "", {{"Origin", c.origin}});
        EXPECT_EQ(pre.has("Access-Control-Allow-Origin"), c.allowed) << c.origin;
        auto r = get("/health", {{"Origin", c.origin}});
        // A refused origin still gets its reply, just without the header, which then reads as an
        // empty string. It is the browser that keeps such a reply from the page.
        EXPECT_EQ(r.header("Access-Control-Allow-Origin"), c.allowed ? c.origin : "") << c.origin;
    }
}

TEST_F(HttpFrontTest, LowerCaseOptionsIsNoPreflight) {
    // Methods are case-sensitive: "options" is a method the service does not answer.
    auto r = call("options", "/nothing.txt");
    EXPECT_EQ(r.status, 501);
}

// This is the API's own health route, with a shorter body than the public /health. An unknown path
// under /api answers in JSON, unlike the plain text 404 elsewhere.
TEST_F(HttpFrontTest, LoopbackReachesTheApiWithoutLogin) {
    auto r = get("/api/health");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"status":"ok"})");
    auto root = get("/api");
    EXPECT_EQ(root.status, 404);
    EXPECT_EQ(root.body, R"({"error":"not found","ok":false})");
}

TEST_F(HttpFrontTest, StateChangingRequestsFromForeignOriginsAreRefused) {
    // The server's port is known only at run time, so its own origin has to be built here.
    const std::string self = "http://" + server_->host() + ":" + std::to_string(server_->port());
    struct Case {
        const char* method;
        std::string uri;
        std::string origin;
        int status;
    } cases[] = {
        {"POST", "/api/health", "http://evil.example", 403},
        {"PUT", "/api/health", "http://evil.example", 403},
        {"DELETE", "/api/health", "null", 403},
        {"POST", "/api/login", "http://evil.example", 403},
        {"POST", "/api/health", "http://localhost:5173", 403},  // the development server: not the product's
        {"POST", "/api/health", "http://127.0.0.1:5173", 403},
        {"POST", "/api/health", self, 200},
        {"POST", "/api/health", "", 200},
        {"GET", "/api/health", "http://evil.example", 200},  // reading gives a page nothing
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> h;
        // An empty origin in the table means that no Origin header is sent, as with clients that
        // are not browsers; such a POST is let through. The string "null" is a real header value,
        // which browsers send for pages without a usable origin, and it counts as foreign.
        if (!c.origin.empty()) h["Origin"] = c.origin;
        auto r = call(c.method, c.uri, "{}", h);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.uri << " " << c.origin;
        if (c.status == 403) {
            EXPECT_EQ(r.body, R"({"error":"origin not allowed","ok":false})");
        }
    }
    // The text stops after the colon because the client's port differs from run to run.
    EXPECT_TRUE(log_.contains("Blocked cross-origin POST /api/health from 127.0.0.1:"));
}

TEST_F(HttpFrontTest, TheProductAcceptsOnlyItsOwnOrigin) {
    // Stops the test at once if development origins are on, since every refusal below would then
    // fail for the wrong reason.
    ASSERT_FALSE(cors::devOriginsAllowed()) << "a default build accepts no development origin";
    for (const char* origin : {"http://localhost:5173", "http://127.0.0.1:5173"}) {
        auto pre = call("OPTIONS", "/api/nodes", "", {{"Origin", origin}});
        EXPECT_EQ(pre.status, 204);
        EXPECT_FALSE(pre.has("Access-Control-Allow-Origin")) << origin;
        EXPECT_FALSE(get("/health", {{"Origin", origin}}).has("Access-Control-Allow-Origin")) << origin;
        EXPECT_EQ(call("POST", "/api/login", "{}", {{"Origin", origin}}).status, 403) << origin;
        // Browsers do not apply CORS to WebSocket handshakes, so leaving out a header would not
        // stop the page: the upgrade itself has to be refused, although it is a GET.
        auto ws = get("/ws", {{"Upgrade", "websocket"}, {"Connection", "Upgrade"}, {"Origin", origin}});
        EXPECT_EQ(ws.status, 403) << origin;
    }
    // The development server's proxy forwards the page's own host name: same origin.
    EXPECT_EQ(call("POST", "/api/health", "{}", {{"Origin", "http://localhost:5173"}, {"Host", "localhost:5173"}})
                  .status,
              200);
}

TEST_F(HttpFrontTest, DevelopmentBuildAcceptsTheDevelopmentServer) {
    test::DevOrigins dev(true);
    for (const char* origin : {"http://localhost:5173", "http://127.0.0.1:5173"}) {
        auto r = call("POST", "/api/health", "{}", {{"Origin", origin}});
        EXPECT_EQ(r.status, 200) << origin;
        EXPECT_EQ(r.header("Access-Control-Allow-Origin"), origin);
        EXPECT_EQ(r.header("Access-Control-Allow-Credentials"), "true");
    }
    // The switch admits the two listed origins, not any port on localhost.
    EXPECT_EQ(call("POST", "/api/health", "{}", {{"Origin", "http://localhost:5174"}}).status, 403);
}

TEST_F(HttpFrontTest, StatusLinesCarryTheirReasonPhrase) {
    // Raw status lines: the client library would fill in a missing phrase itself.
    struct Case {
        const char* request;
        const char* statusLine;
    } cases[] = {
        {"GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 200 OK"},
        {"GET /nothing.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"POST /api/manifest HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed"},
        {"POST /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://evil.example\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 403 Forbidden"},
        {"GET /api/nosuch HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"OPTIONS /api/nodes HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 204 No Content"},
        {"POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}", "HTTP/1.1 401 Unauthorized"},
    };
    // Each case gets a new connection, so the first bytes read are the status line of its own
    // reply.
    for (const auto& c : cases) {
        Poco::Net::StreamSocket socket(Poco::Net::SocketAddress(server_->host(), server_->port()));
        // A server that does not answer makes the read throw after ten seconds instead of hanging
        // the run.
        socket.setReceiveTimeout(Poco::Timespan(10, 0));
        socket.sendBytes(c.request, int(std::strlen(c.request)));
        std::string head;
        // Reads byte by byte up to the carriage return, which leaves the status line without its
        // line end. A closed connection also ends the loop, and the comparison then fails on a
        // short line.
        char ch = 0;
        while (socket.receiveBytes(&ch, 1) == 1 && ch != '\r') head += ch;
        EXPECT_EQ(head, c.statusLine) << c.request;
    }
}

TEST_F(HttpFrontTest, WebSocketUpgradeFromForeignOriginIsRefused) {
    auto r = get("/ws", {{"Upgrade", "websocket"}, {"Connection", "Upgrade"},
                         {"Origin", "http://evil.example"}});
    EXPECT_EQ(r.status, 403);
    EXPECT_FALSE(r.has("Access-Control-Allow-Origin"));
}

TEST_F(HttpFrontTest, ForeignHostOnLoopbackIsRefused) {
    const std::string port = std::to_string(server_->port());
    struct Case {
        std::string host;
        int status;
    } cases[] = {{"localhost:" + port, 200},    {"127.0.0.1:" + port, 200},
                 {"LOCALHOST", 200},            {"[::1]:" + port, 200},
                 {"127.8.9.10", 200},           {"attacker.example:" + port, 403},
                 {"10.1.2.3.nip.io", 403},      {"", 400}}; // an empty Host is no host at all
    for (const auto& c : cases) {
        auto r = get("/api/health", {{"Host", c.host}});
        EXPECT_EQ(r.status, c.status) << c.host;
        if (c.status == 403) {
            EXPECT_EQ(r.body, R"({"error":"host not allowed","ok":false})");
        }
    }
    // Public paths stay reachable under any name.
    EXPECT_EQ(get("/health", {{"Host", "attacker.example"}}).status, 200);
    // This line comes from the table's case, which had a port; the public request just above sent
    // the name without one.
    EXPECT_TRUE(log_.contains("Blocked foreign Host attacker.example:" + port));
}

TEST_F(HttpFrontTest, ALoopbackProxyDoesNotMakeItsClientsLocal) {
    // A reverse proxy on this machine relays other machines' browsers: without a role it
    // vouches for, its requests are remote ones.
    setTrustedProxies(parseProxyList("127.0.0.1"));
    auto api = get("/api/health");
    EXPECT_EQ(api.status, 403);
    EXPECT_EQ(api.body, R"({"ok":false,"error":"Set a password for LAN/WAN login"})");
    // A role header alone is not enough: the role must be one the service admits.
    EXPECT_EQ(get("/api/health", {{"X-Norvelcom-Role", "unknown"}}).status, 403);
    auto me = get("/api/me");
    EXPECT_EQ(me.body,
              R"({"authed":false,"local":false,"loginRequired":false,"needsPassword":true,"role":"none","user":""})")
        << "a caller not let in has no role";
    // The same kind of foreign Host is refused for a direct loopback caller, but here the vouched
    // role lets it pass.
    auto vouched = get("/api/health", {{"X-Norvelcom-Role", "viewer"}, {"Host", "hub.example"}});
    EXPECT_EQ(vouched.status, 200) << "the proxy's public name is fine";
    // A viewer may read but not change anything, so the POST is refused although the GET above was
    // served.
    EXPECT_EQ(call("POST", "/api/health", "{}", {{"X-Norvelcom-Role", "viewer"}}).status, 403);
    // The proxy list outlives this test's server, so it must be emptied or later loopback tests
    // would be treated as remote. The last request shows that local access is back.
    setTrustedProxies({});
    EXPECT_EQ(get("/api/health").status, 200);
}

// Lower case, no port, no brackets, no final dot and no outer spaces, so that one host compares
// equal however it is written. A bare "::1" has several colons and must stay whole, since cutting
// at a colon as for "Example.COM:8080" would destroy the address.
TEST(RequestChecks, HostOnlyStripsPortAndBrackets) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"Example.COM:8080", "example.com"}, {"[::1]:9164", "::1"}, {"[fe80::1]", "fe80::1"},
                 {"::1", "::1"},                      {"localhost.", "localhost"}, {" host ", "host"}};
    for (const auto& c : cases) EXPECT_EQ(hostOnly(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tvq
