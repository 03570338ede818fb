// The REST dispatcher over real HTTP: segment splitting, the admin gate before routing, JSON
// bodies, the fallback 404 and the exception guard.

#include "../service/FrontTestServer.h"
#include "support/DeepJson.h"
#include "support/LogCapture.h"

#include "api/ApiHandler.h"
#include "api/ApiReply.h"
#include "service/sessions/Roles.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace tvq {
namespace {

using test::request;

// Adds three routes that the real table does not have, to drive the guard and the body reader.
class ProbeApiHandler : public ApiHandler {
public:
    // All services are null, so the tests keep to routes that answer without them, such as health,
    // me and password.
    explicit ProbeApiHandler(Poco::Logger& logger)
        : ApiHandler(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, logger) {}

protected:
    // The probe routes are tried first and everything else falls through to the real table;
    // returning true marks the request as answered.
    bool route(ApiRequest& r) override {
        if (r.at(1, "probe") && r.at(2, "std")) throw std::runtime_error("bad things");
        if (r.at(1, "probe") && r.at(2, "poco")) throw Poco::NotFoundException("gone", "widget");
        // An int belongs to no exception class, so only a catch-all handler can take it.
        if (r.at(1, "probe") && r.at(2, "other")) throw 42;
        // Echoes the parsed object, so that a test sees what parseJsonBody made of the body; a
        // null result becomes the 400.
        if (r.at(1, "probe") && r.at(2, "body")) {
            Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
            if (!body) {
                sendError(r.response, 400, "json body required");
                return true;
            }
            sendJsonObject(r.response, 200, body);
            return true;
        }
        return ApiHandler::route(r);
    }
};

class ProbeFactory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    explicit ProbeFactory(Poco::Logger& logger) : logger_(logger) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        // Poco's server deletes the handler once the request is served, so each request needs a
        // new one.
        return new ProbeApiHandler(logger_);
    }

private:
    Poco::Logger& logger_;
};

// Starts a real server for each test. The password state and the standalone admin flag are reached
// through static or free functions and are not members of the fixture, so SetUp sets both anew.
class ApiHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.createDirectories();
        // The folder is new for each test, so a password saved by one test is not found by the
        // next.
        SessionAuth::init(dir_.path() + "/ui_password.dat");
        setStandaloneAdmin(true);
        Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
        server_ = std::make_unique<Poco::Net::HTTPServer>(new ProbeFactory(log_.logger()), socket_, params);
        server_->start();
    }
    void TearDown() override {
        server_->stopAll(true);
        setStandaloneAdmin(true);
    }
    test::Reply call(const std::string& method, const std::string& uri, const std::string& body = "") {
        return request("127.0.0.1", socket_.address().port(), method, uri, body);
    }

    Poco::TemporaryFile dir_{};
    test::LogCapture log_;
    // Port 0 lets the system pick a free port, which call() then reads back from the socket.
    Poco::Net::ServerSocket socket_{Poco::Net::SocketAddress("127.0.0.1", 0)};
    // Declared last and so destroyed first, before the socket and the logger that its handlers
    // use.
    std::unique_ptr<Poco::Net::HTTPServer> server_;
};

// The query is cut off before the path is split, so the slash in "?x=1/y" makes no segment.
// Escapes are not decoded: "a%2Fb" stays one segment.
TEST(SplitApiPath, CutsQueryAndDropsEmptySegments) {
    using V = std::vector<std::string>;
    EXPECT_EQ(splitApiPath("/api//nodes/"), (V{"api", "nodes"}));
    EXPECT_EQ(splitApiPath("/api/health?x=1/y"), (V{"api", "health"}));
    EXPECT_EQ(splitApiPath("/api/a%2Fb/C"), (V{"api", "a%2Fb", "C"}));
    EXPECT_EQ(splitApiPath("/"), V{});
    EXPECT_EQ(splitApiPath(""), V{});
    EXPECT_EQ(splitApiPath("?/api/x"), V{});
}

// Routing needs "api" and at least one more segment; anything else gets this plain 404, which does
// not name the target as the fallback does.
TEST_F(ApiHandlerTest, ShortOrForeignPathsAreNotFound) {
    for (const char* uri : {"/api", "/api/", "/api?x=1", "/other/health"}) {
        auto r = call("GET", uri);
        EXPECT_EQ(r.status, 404) << uri;
        EXPECT_EQ(r.body, R"({"error":"not found","ok":false})") << uri;
        EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(r.header("Cache-Control"), "no-store");
    }
}

// The segment after "api" decides alone here: a further segment, doubled slashes and a query
// change nothing.
TEST_F(ApiHandlerTest, HealthIgnoresQueryExtraAndEmptySegments) {
    for (const char* uri : {"/api/health?x=1", "/api/health/extra", "/api//health//"}) {
        auto r = call("GET", uri);
        EXPECT_EQ(r.status, 200) << uri;
        EXPECT_EQ(r.body, R"({"status":"ok"})") << uri;
    }
}

// The target is repeated as sent, query included. The cases cover a wrong letter case, unknown
// names, and known names with a method or an extra segment that has no route.
TEST_F(ApiHandlerTest, FallbackNamesMethodAndWholeTarget) {
    struct Case {
        const char* method;
        const char* uri;
    } cases[] = {{"GET", "/api/Health"},        {"GET", "/api/foo?x=1"},
                 {"DELETE", "/api/nope?force=1"}, {"PUT", "/api/password"},
                 {"GET", "/api/password/extra"}, {"PATCH", "/api/me"}};
    for (const auto& c : cases) {
        auto r = call(c.method, c.uri);
        EXPECT_EQ(r.status, 404) << c.uri;
        EXPECT_EQ(r.body, std::string(R"({"error":"no route for )") + c.method + " " + c.uri +
                              R"(","ok":false})");
    }
}

// The unknown route shows the order: if routing came first, it would answer 404 and not 403.
TEST_F(ApiHandlerTest, AdminGateRunsBeforeRouting) {
    setStandaloneAdmin(false);
    for (const char* method : {"POST", "PUT", "DELETE"}) {
        for (const char* uri : {"/api/health", "/api/no-such-route"}) {
            auto r = call(method, uri, "{}");
            EXPECT_EQ(r.status, 403) << method << uri;
            // Bodies are compared as whole texts, so member order counts: "ok" comes first here,
            // while the other error replies have "error" first.
            EXPECT_EQ(r.body, R"({"ok":false,"error":"admin role required"})");
        }
    }
    // Reading and PATCH are not gated.
    EXPECT_EQ(call("GET", "/api/health").status, 200);
    // The health route answers PATCH as well, so a 200 shows that the gate let the method through.
    EXPECT_EQ(call("PATCH", "/api/health").status, 200);
    auto me = call("GET", "/api/me");
    EXPECT_NE(me.body.find(R"("role":"none")"), std::string::npos) << me.body;
}

// An empty body, an array, a bare string and broken text all end in the same 400, since the route
// accepts nothing but an object.
TEST_F(ApiHandlerTest, BodiesThatAreNoJsonObjectCountAsMissing) {
    for (const char* body : {"", "[1,2]", "not json", "\"text\"", "{"}) {
        auto r = call("POST", "/api/password", body);
        EXPECT_EQ(r.status, 400) << body;
        EXPECT_EQ(r.body, R"({"error":"json body required","ok":false})");
    }
    // A refused body must not have changed the password state on its way.
    EXPECT_FALSE(SessionAuth::passwordSet());
    auto echo = call("POST", "/api/probe/body", R"({"b":1,"a":"x"})");
    // Poco's JSON object sorts its keys unless told to keep their order, so "a" comes back before
    // "b".
    EXPECT_EQ(echo.body, R"({"a":"x","b":1})");
}

// Both the password route and the probe must refuse the depth with the same message, and not with
// the one for a missing body.
TEST_F(ApiHandlerTest, BodiesNestedPastTheBoundAre400WithTheBound) {
    for (const auto& c : test::floodCases()) {
        for (const char* uri : {"/api/password", "/api/probe/body"}) {
            auto r = call("POST", uri, test::nestedJson(c.shape, c.depth));
            EXPECT_EQ(r.status, 400) << uri << " " << nestingName(c.shape) << " " << c.depth;
            EXPECT_EQ(r.body, R"({"error":"JSON nested deeper than 512 levels","ok":false})");
        }
    }
    EXPECT_FALSE(SessionAuth::passwordSet());
    // 512 levels in all: the body object and 511 below it.
    const std::string deepest = "{\"a\":" + test::nestedJson(test::Nesting::Arrays, 511) + "}";
    auto echo = call("POST", "/api/probe/body", deepest);
    EXPECT_EQ(echo.status, 200);
    EXPECT_EQ(echo.body, deepest);
    // One level more, 513 with the body object, is refused.
    EXPECT_EQ(call("POST", "/api/probe/body", "{\"a\":" + test::nestedJson(test::Nesting::Arrays, 512) + "}").status,
              400);
}

TEST_F(ApiHandlerTest, OversizedBodyIs413WithoutReadingIt) {
    // Announce more than the limit; the reply comes before the body is sent.
    Poco::Net::HTTPClientSession session("127.0.0.1", socket_.address().port());
    Poco::Net::HTTPRequest req("POST", "/api/probe/body", Poco::Net::HTTPMessage::HTTP_1_1);
    // The limit is 8388608 bytes, so 8388609 is the smallest length that must be refused.
    req.setContentLength64(static_cast<Poco::Int64>(kMaxJsonBody) + 1);
    // Just two bytes follow the header, so a server that waited for the announced length would not
    // answer in time.
    session.sendRequest(req) << "{}";
    Poco::Net::HTTPResponse response;
    std::string body;
    Poco::StreamCopier::copyToString(session.receiveResponse(response), body);
    EXPECT_EQ(response.getStatus(), 413);
    // The delimiter x is needed because the text itself contains a parenthesis followed by a
    // quote, which would end a plain raw string.
    EXPECT_EQ(body, R"x({"error":"request body too large (at most 8388608 bytes)","ok":false})x");
}

// The guard must turn each kind of exception into a JSON 500; for the first two kinds the log has
// to hold the same text as the reply.
TEST_F(ApiHandlerTest, ExceptionGuardAnswers500) {
    auto s = call("GET", "/api/probe/std");
    EXPECT_EQ(s.status, 500);
    EXPECT_EQ(s.body, R"({"error":"bad things","ok":false})");
    EXPECT_TRUE(log_.contains("ApiHandler std::exception: bad things"));

    // Poco's display text joins the exception's name, message and argument: "Not found", "gone"
    // and "widget".
    auto p = call("GET", "/api/probe/poco");
    EXPECT_EQ(p.status, 500);
    EXPECT_EQ(p.body, R"({"error":"Not found: gone: widget","ok":false})");
    EXPECT_TRUE(log_.contains("ApiHandler exception: Not found: gone: widget"));

    // The thrown int carries no message, so the reply falls back to a fixed text.
    auto o = call("GET", "/api/probe/other");
    EXPECT_EQ(o.status, 500);
    EXPECT_EQ(o.body, R"({"error":"unknown error","ok":false})");
}

// The steps build on each other: no password at first, then one is set, then it is cleared, with
// loginRequired following passwordSet each time.
TEST_F(ApiHandlerTest, PasswordRoutesSetReadAndClear) {
    auto get = call("GET", "/api/password");
    EXPECT_EQ(get.body, R"({"loginRequired":false,"ok":true,"passwordSet":false})");

    // The number 12345 is taken as the text "12345", as verifyPassword shows below; the extra
    // segment after "password" is ignored on this path.
    auto set = call("POST", "/api/auth/password/extra", R"({"password":12345})");
    EXPECT_EQ(set.status, 200);
    EXPECT_EQ(set.body, R"({"loginRequired":true,"ok":true,"passwordSet":true})");
    EXPECT_TRUE(SessionAuth::verifyPassword("12345"));
    EXPECT_TRUE(log_.contains("Remote access enabled (password set)"));

    auto clear = call("POST", "/api/password", R"({"password":""})");
    EXPECT_EQ(clear.body, R"({"loginRequired":false,"ok":true,"passwordSet":false})");
    EXPECT_TRUE(log_.contains("Remote access DISABLED (password cleared)"));
}

TEST_F(ApiHandlerTest, PasswordThatCannotBePersistedIs500) {
    // A second init replaces the path given in SetUp, so that saving fails and the route has to
    // report it instead of claiming success.
    SessionAuth::init("");
    auto r = call("POST", "/api/password", R"({"password":"x"})");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, R"({"error":"could not persist password","ok":false})");
}

// In standalone admin mode a loopback caller is an authenticated admin without a password or a
// user name; the trailing slash adds no segment.
TEST_F(ApiHandlerTest, MeFromLoopback) {
    auto r = call("GET", "/api/me/");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body,
              R"({"authed":true,"local":true,"loginRequired":false,"needsPassword":false,"role":"admin","user":""})");
}

}  // namespace
}  // namespace tvq
