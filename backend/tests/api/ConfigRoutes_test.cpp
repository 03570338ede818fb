// Configuration export and import routes against the running API.

#include "ApiTestEnv.h"
#include "support/DeepJson.h"
#include "support/Eventually.h"

#include <Poco/RegularExpression.h>
#include <gtest/gtest.h>

#include <sstream>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonArray;
using test::jsonObject;

class ConfigRoutesTest : public ::testing::Test {
protected:
    test::ApiTempDir dir_;
    std::unique_ptr<ApiEnv> env_ = std::make_unique<ApiEnv>(dir_.path());

    std::string exported(const std::string& uri = "/api/config/export") {
        auto r = env_->call("GET", uri);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.body;
    }
    test::Reply import(const std::string& document, const std::string& mode = "") {
        std::string body = R"({"config":)" + document;
        if (!mode.empty()) body += R"(,"mode":")" + mode + "\"";
        return env_->call("POST", "/api/config/import", body + "}");
    }
};

TEST_F(ConfigRoutesTest, ExportIsAnAdminDownloadWithoutSecretsByDefault) {
    env_->call("POST", "/api/nodes", R"({"type":"fake","name":"N","ip":"h","password":"hunter2"})");

    setStandaloneAdmin(false);
    EXPECT_EQ(env_->call("GET", "/api/config/export").status, 403);
    EXPECT_EQ(env_->call("GET", "/api/config/export?secrets=1").status, 403);
    setStandaloneAdmin(true);

    auto r = env_->call("GET", "/api/config/export");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.header("Cache-Control"), "no-store");
    Poco::RegularExpression name(R"re(^attachment; filename="tolvareen-config-\d{8}-\d{6}\.json"$)re");
    EXPECT_TRUE(name.match(r.header("Content-Disposition"))) << r.header("Content-Disposition");
    EXPECT_NE(r.body.find("\n  \""), std::string::npos);  // indented by two
    EXPECT_EQ(r.body.find("hunter2"), std::string::npos);
    EXPECT_TRUE(env_->log.contains("config export (" + std::to_string(r.body.size()) + " bytes)"));

    EXPECT_NE(exported("/api/config/export?secrets=1").find("hunter2"), std::string::npos);
    EXPECT_EQ(env_->call("POST", "/api/config/export", "{}").status, 404);
    EXPECT_EQ(env_->call("GET", "/api/config/import").status, 404);
}

TEST_F(ConfigRoutesTest, ImportAppliesAndPersists) {
    env_->call("POST", "/api/nodes", R"({"type":"fake","name":"N","ip":"h","password":"pw"})");
    env_->call("PUT", "/api/vars/4", R"({"name":"four","value":"4"})");
    const std::string document = exported("/api/config/export?secrets=1");

    test::ApiTempDir other;
    env_.reset();
    env_ = std::make_unique<ApiEnv>(other.path());
    auto r = import(document, "REPLACE");
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_TRUE(jsonObject(r.body)->getValue<bool>("ok"));

    env_.reset();
    env_ = std::make_unique<ApiEnv>(other.path());
    auto nodes = jsonArray(env_->call("GET", "/api/nodes").body);
    ASSERT_EQ(nodes->size(), 1u);
    EXPECT_EQ(nodes->getObject(0)->getValue<std::string>("name"), "N");
    EXPECT_EQ(env_->database->loadNodeRows().at(0).password, "pw");
    EXPECT_EQ(test::withoutVersions(env_->call("GET", "/api/vars").body), R"([{"idx":4,"name":"four","value":"4"}])");
}

TEST_F(ConfigRoutesTest, ImportRequestErrors) {
    struct Case {
        const char* body;
        int status;
        const char* error;  // prefix of the error text
    } cases[] = {
        {"[1]", 400, "json object required"},
        {"{nope", 400, "the request is not valid JSON: "},
        {R"({"config":{},"mode":"merge"})", 400, "mode must be \"append\" or \"replace\""},
        {R"({"config":{},"mode":null})", 400, "mode must be \"append\" or \"replace\""},
        {R"({"config":"{}"})", 400, "\"config\" (the exported document) is required"},
        {R"({"mode":"append"})", 400, "\"config\" (the exported document) is required"},
    };
    for (const auto& c : cases) {
        auto r = env_->call("POST", "/api/config/import", c.body);
        EXPECT_EQ(r.status, c.status) << c.body;
        auto reply = jsonObject(r.body);
        EXPECT_EQ(reply->getValue<std::string>("error").rfind(c.error, 0), 0u) << r.body;
        EXPECT_FALSE(reply->getValue<bool>("ok"));
    }
    setStandaloneAdmin(false);
    EXPECT_EQ(env_->call("POST", "/api/config/import", "{}").status, 403);
    setStandaloneAdmin(true);
}

TEST_F(ConfigRoutesTest, ImportsNestedPastTheBoundAre400AndChangeNothing) {
    ASSERT_EQ(env_->call("POST", "/api/nodes", R"({"type":"fake","name":"kept","ip":"127.0.0.1","port":1})").status,
              201);
    // The node connects on a thread of its own: compare once its state has settled.
    ASSERT_TRUE(test::eventually([&] {
        return env_->call("GET", "/api/nodes").body.find(R"("state":"connected")") != std::string::npos;
    }));
    const std::string before = env_->call("GET", "/api/nodes").body;
    for (const auto& c : test::floodCases()) {
        const std::string deep = test::nestedJson(c.shape, c.depth);
        for (const std::string& body : {deep, R"({"config":{},"x":)" + deep + "}",
                                        R"({"config":{"nodes":[],"x":)" + deep + "}}"}) {
            auto r = env_->call("POST", "/api/config/import", body);
            EXPECT_EQ(r.status, 400) << nestingName(c.shape) << " " << c.depth << " " << body.substr(0, 40);
            EXPECT_EQ(r.body, R"({"error":"the request is not valid JSON: JSON Exception: JSON nested deeper )"
                              R"(than 512 levels","ok":false})");
        }
    }
    EXPECT_EQ(env_->call("GET", "/api/nodes").body, before);
    // 512 levels in all reach the import; one more does not.
    for (const auto shape : {test::Nesting::Objects, test::Nesting::Arrays}) {
        auto deepest = import(R"({"nodes":[],"x":)" + test::nestedJson(shape, 510) + "}");
        EXPECT_EQ(deepest.body.find("not valid JSON"), std::string::npos) << deepest.body;
        auto past = import(R"({"nodes":[],"x":)" + test::nestedJson(shape, 511) + "}");
        EXPECT_EQ(past.status, 400);
        EXPECT_NE(past.body.find("JSON nested deeper than 512 levels"), std::string::npos) << past.body;
    }
}

TEST_F(ConfigRoutesTest, InvalidDocumentIsAValidateReportWith400) {
    auto r = import(R"({"nodes":"not a list"})");
    EXPECT_EQ(r.status, 400) << r.body;
    auto report = jsonObject(r.body);
    EXPECT_FALSE(report->getValue<bool>("ok"));
    EXPECT_EQ(report->getValue<std::string>("phase"), "validate");
}

TEST_F(ConfigRoutesTest, DeclaredOversizeIs413WithoutReadingTheBody) {
    Poco::Net::HTTPClientSession session("127.0.0.1", env_->port());
    Poco::Net::HTTPRequest req("POST", "/api/config/import", Poco::Net::HTTPMessage::HTTP_1_1);
    req.setContentLength64(67108865);
    session.sendRequest(req) << "{";
    Poco::Net::HTTPResponse response;
    std::string body;
    Poco::StreamCopier::copyToString(session.receiveResponse(response), body);
    EXPECT_EQ(response.getStatus(), 413);
    EXPECT_EQ(body, R"x({"error":"the configuration file is larger than 64 MiB (67108864 bytes)","ok":false})x");
}

TEST_F(ConfigRoutesTest, ChunkedOversizeIs413) {
    // A raw socket: the server answers and closes while the client is still sending.
    Poco::Net::StreamSocket socket(Poco::Net::SocketAddress("127.0.0.1", env_->port()));
    socket.setReceiveTimeout(Poco::Timespan(30, 0));
    const std::string head = "POST /api/config/import HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Transfer-Encoding: chunked\r\n\r\n";
    socket.sendBytes(head.data(), static_cast<int>(head.size()));
    const std::string chunk = "100000\r\n" + std::string(0x100000, ' ') + "\r\n";
    int sent = 0;
    try {
        for (; sent < 70; ++sent) {
            std::size_t off = 0;
            while (off < chunk.size())
                off += static_cast<std::size_t>(
                    socket.sendBytes(chunk.data() + off, static_cast<int>(chunk.size() - off)));
        }
    } catch (...) {
        // The server has answered and closed.
    }
    std::string reply;
    char buf[4096];
    try {
        for (int n; (n = socket.receiveBytes(buf, sizeof buf)) > 0;) reply.append(buf, static_cast<std::size_t>(n));
    } catch (...) {
    }
    EXPECT_GE(sent, 64);
    EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply.substr(0, 200);
    EXPECT_NE(reply.find(R"x({"error":"the configuration file is larger than 64 MiB (67108864 bytes)","ok":false})x"), std::string::npos);
}

}  // namespace
}  // namespace tvq
