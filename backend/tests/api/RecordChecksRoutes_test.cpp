// The REST routes take what a configuration file takes back and refuse the rest with its
// bound or member named: inline scripts over several lines, rule modes, code and passwords up
// to the stored text bound, lists where a text belongs, bodies that are no UTF-8, and Lua code
// holding a zero byte.

#include "ApiTestEnv.h"

#include "core/ValueStore.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tvq {
namespace {

using test::ApiEnv;

// Drives the API with accepted and refused records and compares each status and error text with a
// table. Every test gets a fresh service on its own directory, builds most bodies with body() and
// reads refusals through errorOf(). It then looks into the value store, node manager or rule
// engine directly, because a refusal must also leave the stored state as it was. Many sizes are
// cut from this text of exactly 4194304 bytes, the largest the routes take, so one byte more must
// fail.
const std::string kFourMiB(4194304, 'c');

// A JSON object text of the members given as (key, text) pairs, escaped as JSON writes them.
std::string body(std::initializer_list<std::pair<std::string, std::string>> members) {
    // Built by the JSON library, so quotes, tabs and line breaks in a text come out escaped. A key
    // given twice keeps the last text.
    Poco::JSON::Object object;
    for (const auto& [key, text] : members) object.set(key, text);
    std::ostringstream out;
    object.stringify(out);
    return out.str();
}

// The text as a JSON string literal.
std::string quotedJson(const std::string& text) {
    const std::string whole = body({{"t", text}}); // {"t":"..."}
    // Drops the five characters {"t": in front and the closing brace, six in all. For ab the whole
    // is {"t":"ab"}, 10 characters, and the 4 from index 5 are "ab" with its quotes. This relies
    // on the compact form without spaces.
    return whole.substr(5, whole.size() - 6);
}

// Falls back to the start of the body when it is no JSON object or has no error member, so a
// comparison fails with something readable, and the call also works on successful replies.
std::string errorOf(const test::Reply& reply) {
    try {
        return test::jsonObject(reply.body)->getValue<std::string>("error");
    } catch (...) {
        return reply.body.substr(0, 200);
    }
}

class RecordChecksRoutes : public ::testing::Test {
protected:
    test::ApiTempDir dir;
    // Must stay declared after dir: members are built in order and destroyed in reverse, so the
    // service starts on an existing directory and ends before it goes.
    ApiEnv env{dir.path()};

    // The extra text is spliced in before the closing brace, so it must begin with a comma and
    // hold complete members.
    std::string newRule(const std::string& extra = "") {
        const auto reply = env.call("POST", "/api/store/rule",
                                    R"({"name":"r","protocol":"udp","ip":"127.0.0.1","path":"/in")" + extra + "}");
        EXPECT_EQ(reply.status, 200) << reply.body;
        return test::jsonObject(reply.body)->getValue<std::string>("id");
    }
    // Reads the entry from the service's value store instead of over HTTP. An unknown id fails the
    // test and yields a default entry.
    DataPoint rule(const std::string& id) {
        DataPoint entry;
        EXPECT_TRUE(env.valueStore->find(ValueStore::Kind::Rule, id, entry));
        return entry;
    }
};

TEST_F(RecordChecksRoutes, InlineScriptDestinationsTakeCodeOverSeveralLines) {
    const std::string lua = "lua:local x = tonumber(value)\n\tif x > 1 then\r\n\t\ttvq.log('big')\n\tend";
    const std::string js = "js:if (value > 1) {\n\ttvq.log('big');\n}";
    const std::string id = newRule(R"(,"destination":)" + quotedJson(lua));
    EXPECT_EQ(rule(id).destination, lua);

    // The prefix counts towards the bound: "lua:" is 4 bytes, so with substr(4) the total is
    // 4194304, and with substr(3) it is 4194305. The prefix is matched by case, so "JS:" is an
    // ordinary destination and its line break is refused.
    const struct {
        std::string destination;
        int status;
        std::string error;
    } cases[] = {
        {js, 200, ""},
        {"lua:" + kFourMiB.substr(4), 200, ""},
        {"lua:" + kFourMiB.substr(3), 400, "destination too long (at most 4194304 bytes)"},
        {"node://a/fader\n1", 400, "destination must not hold control characters"},
        {"JS:x\ny", 400, "destination must not hold control characters"},
    };
    for (const auto& c : cases) {
        const auto reply = env.call("POST", "/api/store/destination",
                                    body({{"kind", "rule"}, {"id", id}, {"destination", c.destination}}));
        EXPECT_EQ(reply.status, c.status) << c.destination.substr(0, 40);
        if (c.status == 200) EXPECT_EQ(rule(id).destination, c.destination);
        else EXPECT_EQ(errorOf(reply), c.error);
    }
    // The second row was the last one accepted; the three refusals after it must not have touched
    // it.
    EXPECT_EQ(rule(id).destination, "lua:" + kFourMiB.substr(4));
}

TEST_F(RecordChecksRoutes, RuleModesAreThoseAConfigurationFileTakes) {
    const std::string id = newRule();
    const struct {
        std::string mode;
        int status;
        std::string stored;
    } cases[] = {
        {"string", 200, "string"}, {"ai", 200, "ai"},   {"js", 200, "js"},    {"1:1", 200, "1:1"},
        {"lua", 200, "lua"},       {"", 200, "1:1"}, // runs as "1:1", read back as "1:1"
        {"Lua", 400, "1:1"},       {"JS", 400, "1:1"},  {"passthrough", 400, "1:1"},
    };
    // The rows share one rule and depend on their order: the empty mode stores "1:1", and that is
    // what the refused modes after it must still find.
    for (const auto& c : cases) {
        const auto reply = env.call("POST", "/api/store/mode", body({{"kind", "rule"}, {"id", id}, {"mode", c.mode}}));
        EXPECT_EQ(reply.status, c.status) << c.mode << " " << reply.body;
        if (c.status == 400)
            EXPECT_EQ(errorOf(reply), "unknown mode \"" + c.mode + "\" (expected 1:1, string, lua, js or ai)");
        EXPECT_EQ(rule(id).mode, c.stored) << c.mode;
    }
}

TEST_F(RecordChecksRoutes, CodeAndPasswordsAreBoundedAsStoredTexts) {
    const std::string ruleId = newRule();
    const std::string over = kFourMiB + "c";
    const auto created = env.call("POST", "/api/rules", body({{"name", "s"}, {"language", "javascript"}}));
    ASSERT_EQ(created.status, 201);
    const std::string scriptId = test::jsonObject(created.body)->getValue<std::string>("id");
    const struct {
        const char* method;
        std::string uri;
        std::string body;
        int status;
        std::string error;
    } cases[] = {
        {"POST", "/api/store/code", body({{"kind", "rule"}, {"id", ruleId}, {"code", kFourMiB}}), 200, ""},
        {"POST", "/api/store/code", body({{"kind", "rule"}, {"id", ruleId}, {"code", over}}), 400,
         "code too long (at most 4194304 bytes)"},
        {"POST", "/api/rules", body({{"name", "s"}, {"language", "javascript"}, {"code", kFourMiB}}), 201, ""},
        {"POST", "/api/rules", body({{"name", "s"}, {"language", "javascript"}, {"code", over}}), 400,
         "code too long (at most 4194304 bytes)"},
        {"PUT", "/api/rules/" + scriptId, body({{"name", "s"}, {"language", "javascript"}, {"code", over}}), 400,
         "code too long (at most 4194304 bytes)"},
        {"POST", "/api/nodes", body({{"type", "fake"}, {"password", "p\tw\n" + kFourMiB.substr(4)}}), 201, ""},
        {"POST", "/api/nodes", body({{"type", "fake"}, {"password", over}}), 400,
         "password too long (at most 4194304 bytes)"},
    };
    // The accepted password starts with 4 bytes holding a tab and a line break, then 4194300 more,
    // so it meets the bound exactly and shows that control characters are allowed there.
    for (const auto& c : cases) {
        const auto reply = env.call(c.method, c.uri, c.body);
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.uri << " " << c.body.size() << " " << errorOf(reply);
        if (c.status == 400) EXPECT_EQ(errorOf(reply), c.error) << c.uri;
    }
    EXPECT_EQ(rule(ruleId).code, kFourMiB);
    // One node row was accepted and one refused.
    EXPECT_EQ(env.nodeManager->nodeIds().size(), 1u);
    const auto scripts = env.ruleEngine->listJson();
    for (std::size_t i = 0; i < scripts->size(); ++i)
        EXPECT_LE(scripts->getObject(static_cast<unsigned>(i))->getValue<std::string>("code").size(), kFourMiB.size());
}

TEST_F(RecordChecksRoutes, RefusalsNameTheirMemberOrTheFault) {
    const struct {
        std::string uri;
        std::string body;
        int status;
        std::string error;
    } cases[] = {
        {"/api/nodes", R"({"type":"fake","name":["a","b"]})", 400, "name must be a text"},
        {"/api/nodes", R"({"type":"fake","ip":{"v4":"10.0.0.1"}})", 400, "ip must be a text"},
        {"/api/store/rule", R"({"name":"r","protocol":["udp"],"ip":"h","path":"/p"})", 400, "protocol must be a text"},
        {"/api/nodes", R"({"type":"fake","name":5})", 201, ""}, // a number is read as its text
        {"/api/nodes", "{\"type\":\"fake\",\"name\":\"a\xFF\"}", 400, "request body is not valid UTF-8"},
        {"/api/nodes", "{\"type\":\"fake\",\"name\":\"\xED\xA0\x80\"}", 400, "request body is not valid UTF-8"},
        {"/api/nodes", R"({"type":"fake","name":"\ud800"})", 400, "request body is not valid UTF-8"},
        {"/api/nodes", R"({"type":"fake","name":"\udc00 x"})", 400, "request body is not valid UTF-8"},
        {"/api/nodes", R"({"type":"fake","name":"\ud83c\udfa7"})", 201, ""},
        {"/api/nodes", R"({"type":"fake","port":18446744073709551616})", 400, "port out of range"},
    };
    for (const auto& c : cases) {
        const auto reply = env.call("POST", c.uri, c.body);
        EXPECT_EQ(reply.status, c.status) << c.body.substr(0, 80) << " " << reply.body.substr(0, 200);
        if (c.status >= 400) EXPECT_EQ(errorOf(reply), c.error) << c.body.substr(0, 80);
    }
    // Only the numeric name and the surrogate pair made a node.
    EXPECT_EQ(env.nodeManager->nodeIds().size(), 2u);
}

TEST_F(RecordChecksRoutes, ImportFilesThatHideAFaultAreRefusedNamingIt) {
    const std::string head = R"({"mode":"append","config":{"format":"norvelcom-tolvareen-config","formatVersion":1,)"
                             R"("nodes":[{"id":"11111111-1111-4111-8111-111111111111","type":"fake",)";
    const struct {
        std::string node;
        std::string error;
    } cases[] = {
        {R"("port":18446744073709551616)", "the request is not valid: port out of range"}, // would read as 0
        {R"("port":-9223372036854775809)", "the request is not valid: port out of range"},
        {R"("port":1e400)", "the request is not valid: port out of range"},
        {"\"name\":\"Desk \xFF\"", "the request is not valid UTF-8"},
        {R"("name":"Desk \ud800")", "the request is not valid UTF-8"},
        {R"("name":"Desk \udfff")", "the request is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        // The head leaves the node object open; the tail closes the node, the list, the config and
        // the request.
        const auto reply = env.call("POST", "/api/config/import", head + c.node + "}]}}");
        EXPECT_EQ(reply.status, 400) << c.node << " " << reply.body;
        EXPECT_EQ(errorOf(reply), c.error) << c.node;
    }
    EXPECT_TRUE(env.nodeManager->nodeIds().empty());
    // The same file with a port that fits is taken.
    const auto taken = env.call("POST", "/api/config/import", head + R"("port":65535}]}})");
    // Shows that the shared head is acceptable, so the refusals above came from the added member
    // alone.
    EXPECT_EQ(taken.status, 200) << taken.body;
    EXPECT_EQ(env.nodeManager->nodeIds().size(), 1u);
}

TEST_F(RecordChecksRoutes, LuaCodeWithAZeroByteIsCheckedWhole) {
    const std::string id = newRule();
    ASSERT_EQ(env.call("POST", "/api/store/mode", R"({"kind":"rule","id":")" + id + R"(","mode":"lua"})").status, 200);
    // The length is given because a string built from the bare literal would end at the zero byte.
    const std::string inText = std::string("return 'a\0b'", 12);
    const std::string hidden = std::string("return 1\0tvq.vars.set(1, 'x')", 29);
    auto reply = env.call("POST", "/api/store/code", body({{"kind", "rule"}, {"id", id}, {"code", inText}}));
    EXPECT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(rule(id).code, inText);
    reply = env.call("POST", "/api/store/code", body({{"kind", "rule"}, {"id", id}, {"code", hidden}}));
    EXPECT_EQ(reply.status, 400) << reply.body;
    // Lua allows no statement after return in a block, so the text behind the zero byte is a
    // syntax error. A check that stopped at the zero would see just "return 1" and pass it.
    EXPECT_NE(errorOf(reply).find("line 1: "), std::string::npos) << reply.body;
    EXPECT_EQ(rule(id).code, inText);
    reply = env.call("POST", "/api/rules", body({{"name", "s"}, {"language", "lua"}, {"code", hidden}}));
    EXPECT_EQ(reply.status, 400) << reply.body;
    EXPECT_EQ(env.ruleEngine->listJson()->size(), 0u);
}

}  // namespace
}  // namespace tvq
