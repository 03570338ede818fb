// The DHD auth probe against a Control API fake.

#include "ApiTestEnv.h"
#include "support/PythonPeer.h"

#include <Poco/JSON/Parser.h>
#include <Poco/Net/ServerSocket.h>
#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::ApiEnv;
using test::PythonPeer;

// Throws when the body is not valid JSON or not an object, which ends the calling test as failed.
Poco::JSON::Object::Ptr parsed(const std::string& body) {
    Poco::JSON::Parser parser;
    return parser.parse(body).extract<Poco::JSON::Object::Ptr>();
}

TEST(DiagnosticRoutes, DhdAuthProbeReportsWithoutShowingTheToken) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    PythonPeer peer("dhd_peer.py", {"0", "tok-7"});
    // The peer's first line is the port it listens on, so it has to be read before the first
    // probe.
    const std::string port = peer.readLine();

    auto ok = env.call("POST", "/api/_debug/dhd-auth-probe",
                       R"({"ip":"127.0.0.1","port":)" + port + R"(,"token":"tok-7"})");
    EXPECT_EQ(ok.status, 200);
    const auto result = parsed(ok.body);
    // 101 is the HTTP status for a completed WebSocket upgrade, and opcode 1 marks a text frame.
    EXPECT_EQ(result->getValue<int>("wsStatus"), 101);
    EXPECT_EQ(result->getValue<int>("frameOpcode"), 1);
    EXPECT_EQ(result->getValue<std::string>("rawResponse"), R"({"msgID":1,"success":true})");
    EXPECT_EQ(result->getValue<std::string>("sentRequest"), R"({"method":"auth","msgID":1,"token":"*****"})");
    EXPECT_EQ(result->getValue<int>("tokenLen"), 5);
    EXPECT_FALSE(result->getValue<bool>("tokenStripped"));
    // Searches the whole answer, so the token cannot slip out through a field that is not checked
    // by name.
    EXPECT_EQ(ok.body.find("tok-7"), std::string::npos);
    // The request named no path, so the probe must fall back to /api/ws.
    EXPECT_EQ(peer.readUntil("connect "), "connect /api/ws");

    // The blank at the end makes the token differ from the peer's. "tokenStripped" only reports
    // that trimming would change the token: the peer must still receive it with the blank, and
    // unmasked.
    auto blank = parsed(env.call("POST", "/api/_debug/dhd-auth-probe",
                                 R"({"ip":"127.0.0.1","port":)" + port + R"(,"token":"tok-7 "})").body);
    EXPECT_TRUE(blank->getValue<bool>("tokenStripped"));
    EXPECT_TRUE(blank->getValue<bool>("tokenTrailingWs"));
    EXPECT_FALSE(blank->getValue<bool>("tokenLeadingWs"));
    EXPECT_NE(blank->getValue<std::string>("rawResponse").find("\"invalid token\""), std::string::npos);
    EXPECT_FALSE(peer.readUntil(R"(recv {"method":"auth","msgID":1,"token":"tok-7 "})").empty()); // sent unchanged

    // Binding to port 0 lets the system choose a free port; once closed, nothing listens there and
    // the connection is refused.
    Poco::Net::ServerSocket placeholder(Poco::Net::SocketAddress("127.0.0.1", 0));
    const auto closed = std::to_string(placeholder.address().port());
    placeholder.close();
    auto refused = parsed(env.call("POST", "/api/_debug/dhd-auth-probe",
                                   R"({"ip":"127.0.0.1","port":)" + closed + R"(,"token":"x"})").body);
    // Only the start of the message is compared, since the rest comes from the library.
    EXPECT_EQ(refused->getValue<std::string>("error").rfind("Poco: ", 0), 0u);
    EXPECT_FALSE(refused->has("wsStatus"));
    // The masked request is reported even though no connection came about.
    EXPECT_TRUE(refused->has("sentRequest"));

    // The path rows give no port and still get the path error, so a missing port is no error of
    // its own. A line break in the path would split the HTTP request line.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"", "json body required"},
        {R"({"port":80})", "ip required"},
        {R"({"ip":"127.0.0.1","path":"api/ws"})", "path must start with '/' and hold no blanks or control characters"},
        {R"({"ip":"127.0.0.1","path":"/a b"})", "path must start with '/' and hold no blanks or control characters"},
        {R"({"ip":"127.0.0.1","path":"/a\r\nX: y"})", "path must start with '/' and hold no blanks or control characters"},
        {R"({"ip":"127.0.0.1","port":70000})", "port must be 1 to 65535"},
    };
    for (const auto& [body, error] : bad) {
        auto reply = env.call("POST", "/api/_debug/dhd-auth-probe", body);
        EXPECT_EQ(reply.status, 400) << body;
        EXPECT_EQ(reply.body, R"({"error":")" + error + R"(","ok":false})") << body;
    }
    EXPECT_EQ(env.call("GET", "/api/_debug/dhd-auth-probe").status, 404);
}

} // namespace
} // namespace tvq
