// Value store routes against the running API; changes reach the database through the
// store's persistence callback.

#include "ApiTestEnv.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonArray;
using test::jsonObject;

// Drives the store routes through an ApiEnv and checks replies, listings and what is left after a
// restart. POST requests go through post, which checks the status and hands back the body; create
// builds on it to get the id that later calls of a test need. Device values are fed straight into
// valueStore with ingest, past the routes. A restart destroys env_ and builds it again on dir_, so
// what is read afterwards came from the database; dir_ is declared before env_ and therefore
// outlives it.
class StoreRoutesTest : public ::testing::Test {
protected:
    test::ApiTempDir dir_;
    std::unique_ptr<ApiEnv> env_ = std::make_unique<ApiEnv>(dir_.path());

    // A wrong status is reported with the request and reply but does not stop the test, so the
    // caller still gets the body to compare.
    std::string post(const std::string& uri, const std::string& body, int status = 200) {
        auto r = env_->call("POST", uri, body);
        EXPECT_EQ(r.status, status) << uri << " " << body << " -> " << r.body;
        return r.body;
    }
    // Expects 200. A refused request has no "id" in its reply, so getValue throws and ends the
    // test there.
    std::string create(const std::string& kind, const std::string& body) {
        return jsonObject(post("/api/store/" + kind, body))->getValue<std::string>("id");
    }
};

TEST_F(StoreRoutesTest, SnapshotAndStream) {
    // An empty store still lists all three kinds, each as an empty array.
    EXPECT_EQ(env_->call("GET", "/api/store").body, R"({"rule":[],"store":[],"subscribe":[]})");
    auto s = env_->call("GET", "/api/store/stream");
    EXPECT_EQ(s.status, 410);
    EXPECT_EQ(s.body, R"({"error":"SSE removed — use /ws + type tolvareen.store.*","ok":false})");
    // POST with the segment "stream" is an entry creation with a bad kind.
    EXPECT_EQ(post("/api/store/stream", "{}", 400), R"({"error":"kind must be rule|store|subscribe","ok":false})");
}

TEST_F(StoreRoutesTest, CreateStoreEntrySurvivesRestart) {
    auto reply = jsonObject(post("/api/store/store", R"({"protocol":"osc","ip":"1.2.3.4","path":"/a","value":5})"));
    EXPECT_TRUE(reply->getValue<bool>("ok"));
    EXPECT_EQ(reply->getValue<std::string>("protocol"), "osc");
    const std::string id = reply->getValue<std::string>("id");
    // The old environment must be gone before the new one opens the same directory. Assigning
    // alone would build the new one first and only then destroy the old, leaving both on one
    // database for a while.
    env_.reset();
    env_ = std::make_unique<ApiEnv>(dir_.path());
    auto snap = jsonObject(env_->call("GET", "/api/store").body);
    auto stores = snap->getArray("store");
    ASSERT_EQ(stores->size(), 1u);
    EXPECT_EQ(stores->getObject(0)->getValue<std::string>("id"), id);
}

// Written again under its source: a value sent is stored; with none sent (or "keepValue" true)
// the value stays as the device last wrote it.
TEST_F(StoreRoutesTest, AnEntryWrittenAgainKeepsItsValueOnlyWhenAsked) {
    const std::string source = R"("protocol":"osc","ip":"1.2.3.4","path":"/a")";
    post("/api/store/store", "{\"name\":\"a\",\"value\":\"1\"," + source + "}");
    const struct {
        std::string body;
        std::string listed;
    } cases[] = {
        {"{\"name\":\"b\",\"keepValue\":true," + source + "}", "live"},
        {"{\"name\":\"c\",\"keepValue\":false,\"value\":\"2\"," + source + "}", "2"},
        {"{\"name\":\"d\",\"keepValue\":false," + source + "}", "live"},
        {"{\"name\":\"e\"," + source + "}", "live"},
        {"{\"name\":\"f\",\"value\":\"\"," + source + "}", ""},
    };
    for (const auto& c : cases) {
        // The cases share one entry, so each starts from a fresh device value. The second case
        // leaves "2"; without this line the third would list "2" and could not show that the live
        // value is kept.
        env_->valueStore->ingest("osc", "1.2.3.4", "/a", Poco::Dynamic::Var("live"));
        post("/api/store/store", c.body);
        // Index 0 is enough: each write names the same source and so lands on the one entry made
        // above.
        auto entry = jsonObject(env_->call("GET", "/api/store").body)->getArray("store")->getObject(0);
        EXPECT_EQ(entry->getValue<std::string>("value"), c.listed) << c.body;
    }
}

// Every edit stores the entry with the value a person set, never the one its device wrote since:
// after a restart a rule edited while its source changed shows that value until the device sends.
TEST_F(StoreRoutesTest, ADevicesValueNeverReachesTheDatabase) {
    const std::string id = create("rule", R"({"name":"r","protocol":"osc","ip":"1.2.3.4","path":"/r","value":"set"})");
    const std::string by = R"({"kind":"rule","id":")" + id + "\",";
    // Each item is the last part of the route and the body, joined by a bar: "mode|{...}" is
    // posted to /api/store/mode. Splitting at the first bar works because no route name holds one.
    for (const std::string& edit : {"mode|" + by + R"("mode":"string"})", "code|" + by + R"("code":"x"})",
                                    "active|" + by + R"("active":true})", "log|" + by + R"("enabled":true})",
                                    "destination|" + by + R"("destination":"osc://1.2.3.4/out"})"}) {
        // Sent again before each edit, so the entry holds "live" in memory at the moment the edit
        // stores it. Had an edit saved that value, the restart below would list "live" instead of
        // "set".
        env_->valueStore->ingest("osc", "1.2.3.4", "/r", Poco::Dynamic::Var("live"));
        const auto bar = edit.find('|');
        auto reply = jsonObject(post("/api/store/" + edit.substr(0, bar), edit.substr(bar + 1)));
        EXPECT_TRUE(reply->getValue<bool>("ok")) << edit;
    }
    env_.reset();
    env_ = std::make_unique<ApiEnv>(dir_.path());
    auto rule = jsonObject(env_->call("GET", "/api/store").body)->getArray("rule")->getObject(0);
    EXPECT_EQ(rule->getValue<std::string>("value"), "set");
    EXPECT_EQ(rule->getValue<std::string>("mode"), "string");
}

// The table also fixes the order of the checks. An unknown kind is reported even with an empty
// body, so the kind comes before the body. For a rule, one source member such as "ip" is enough to
// require all three; only a body with none of them is taken as sourceless and asked for a name.
TEST_F(StoreRoutesTest, CreationErrors) {
    struct Case {
        const char* uri;
        const char* body;
        int status;
        std::string reply;
    } cases[] = {
        {"/api/store/bogus", "", 400, R"({"error":"kind must be rule|store|subscribe","ok":false})"},
        {"/api/store/store", "", 400, R"({"error":"json body required","ok":false})"},
        {"/api/store/subscribe", R"({"protocol":"osc","ip":"h"})", 400, R"({"error":"need protocol+ip+path","ok":false})"},
        {"/api/store/rule", R"({"ip":"h"})", 400, R"({"error":"need protocol+ip+path","ok":false})"},
        {"/api/store/rule", R"({})", 400, R"({"error":"sourceless rule needs a name","ok":false})"},
        {"/api/store/rule", R"({"protocol":"osc","ip":"h"})", 400, R"({"error":"need protocol+ip+path","ok":false})"},
        {"/api/store/store", R"({"protocol":"osc","ip":"h","path":"/a","value":"1","keepValue":true})", 400,
         R"({"error":"'keepValue' keeps the entry's value: send no 'value' with it","ok":false})"},
    };
    for (const auto& c : cases) EXPECT_EQ(post(c.uri, c.body, c.status), c.reply) << c.uri << c.body;
}

// An MQTT node writes nothing to its broker: a rule that names one as its destination is refused
// with the reason, on creation and on a change of destination, and nothing is stored; a node
// that takes writes is taken as before.
TEST_F(StoreRoutesTest, ADestinationThatTakesNoRuleWritesIsRefused) {
    // Creating a node is answered 201, not the 200 that post expects by default.
    const auto nodeId = [&](const std::string& body) {
        return jsonObject(post("/api/nodes", body, 201))->getValue<std::string>("id");
    };
    const std::string mqtt = nodeId(R"({"type":"mqtt","name":"Broker","ip":"127.0.0.1","port":1})");
    const std::string udp = nodeId(R"({"type":"udp-generic","name":"Out","ip":"127.0.0.1","port":9})");
    const std::string refusal =
        R"({"error":"destination: MQTT nodes take no rule writes (they write nothing to their device); choose another destination","ok":false})";
    EXPECT_EQ(post("/api/store/rule", R"({"name":"R","destination":"node://)" + mqtt + R"(/MQTT/studio/fader"})", 400),
              refusal);
    EXPECT_EQ(env_->call("GET", "/api/store").body, R"({"rule":[],"store":[],"subscribe":[]})");
    const std::string id = create("rule", R"({"name":"R","destination":"node://)" + udp + R"(/UDP/send"})");
    EXPECT_EQ(post("/api/store/destination",
                   R"({"kind":"rule","id":")" + id + R"(","destination":"node://)" + mqtt + R"(/MQTT/a"})", 400),
              refusal);
    // The old destination is still listed, so the refused change did not clear or replace it.
    EXPECT_NE(env_->call("GET", "/api/store").body.find("node://" + udp + "/UDP/send"), std::string::npos);
}

TEST_F(StoreRoutesTest, SourcelessRuleNames) {
    // With no source sent, the reply shows the one the rule was given: protocol "manual", an empty
    // ip and a path of its own under /rule/.
    auto reply = jsonObject(post("/api/store/rule", R"({"name":"R1"})"));
    EXPECT_EQ(reply->getValue<std::string>("protocol"), "manual");
    EXPECT_EQ(reply->getValue<std::string>("ip"), "");
    // rfind with position 0 can match only at the start, so 0 means that the path begins with the
    // prefix.
    EXPECT_EQ(reply->getValue<std::string>("path").rfind("/rule/", 0), 0u);
    EXPECT_EQ(post("/api/store/rule", R"({"name":"R1"})", 409), R"({"error":"rule name 'R1' already in use","ok":false})");
    // Sending a source does not free the name: R1 belongs to the sourceless rule, which counts as
    // another source.
    EXPECT_EQ(post("/api/store/rule", R"({"name":"R1","protocol":"osc","ip":"h","path":"/p"})", 409),
              R"({"error":"rule name 'R1' already in use by another source","ok":false})");
    // A sourced rule without a name is not checked.
    post("/api/store/rule", R"({"protocol":"osc","ip":"h","path":"/p"})");
}

TEST_F(StoreRoutesTest, SettingsAndLogFlags) {
    const std::string id = create("rule", R"({"name":"R","protocol":"osc","ip":"h","path":"/p"})");
    EXPECT_EQ(post("/api/store/mode", R"({"kind":"rule","id":")" + id + R"(","mode":"string"})"), R"({"ok":true})");
    // Setting the mode it already has changes nothing, which is answered 200 with "ok" false
    // rather than as an error.
    EXPECT_EQ(post("/api/store/mode", R"({"kind":"rule","id":")" + id + R"(","mode":"string"})"), R"({"ok":false})");
    EXPECT_EQ(post("/api/store/code", R"({"kind":"rule","id":")" + id + R"(","code":"return 1"})"), R"({"ok":true})");
    EXPECT_EQ(post("/api/store/active", R"({"kind":"rule","id":")" + id + R"(","active":true})"), R"({"ok":true})");
    // A null switches the rule off again: it was set to true just before, and the restart below
    // finds it false.
    EXPECT_EQ(post("/api/store/active", R"({"kind":"rule","id":")" + id + R"(","active":null})"), R"({"ok":true})");
    EXPECT_EQ(post("/api/store/destination", R"({"kind":"rule","id":")" + id + R"(","destination":"d"})"),
              R"({"ok":true})");
    // An unknown id is likewise answered 200 with "ok" false, while a malformed request gets 400.
    // The kind is case-sensitive, so "Rule" is refused.
    EXPECT_EQ(post("/api/store/mode", R"({"kind":"rule","id":"nope","mode":"js"})"), R"({"ok":false})");
    EXPECT_EQ(post("/api/store/mode", R"({"kind":"Rule","id":"x"})", 400),
              R"({"error":"kind must be rule|store|subscribe","ok":false})");
    EXPECT_EQ(post("/api/store/code", R"({"kind":"rule"})", 400), R"({"error":"id required","ok":false})");

    // Three rules share a name; byName changes all three.
    create("rule", R"({"name":"R","protocol":"osc","ip":"h","path":"/p","destination":"d2"})");
    // One name and one source still give separate rules when the destinations differ: "d", set
    // above, then "d2" and "d3". That makes the 3 expected from byName.
    create("rule", R"({"name":"R","protocol":"osc","ip":"h","path":"/p","destination":"d3"})");
    EXPECT_EQ(post("/api/store/log", R"({"kind":"rule","id":")" + id + R"(","enabled":true,"byName":true})"),
              R"({"affected":3,"ok":true})");
    // Without byName only the rule with this id changes, although two others share its name.
    EXPECT_EQ(post("/api/store/log", R"({"kind":"rule","id":")" + id + R"(","enabled":false})"),
              R"({"affected":1,"ok":true})");
    EXPECT_EQ(post("/api/store/log", R"({"kind":"rule","id":"none","enabled":true,"byName":true})"),
              R"({"affected":0,"ok":false})");

    env_.reset();
    env_ = std::make_unique<ApiEnv>(dir_.path());
    DataPoint dp;
    // Read from the value store itself, not through a route. The test stops if the rule is
    // missing, as the checks below would then look at an empty DataPoint.
    ASSERT_TRUE(env_->valueStore->find(ValueStore::Kind::Rule, id, dp));
    EXPECT_EQ(dp.mode, "string");
    EXPECT_EQ(dp.code, "return 1");
    EXPECT_EQ(dp.destination, "d");
    EXPECT_FALSE(dp.active);
}

TEST_F(StoreRoutesTest, FeedValueAndFireRule) {
    create("subscribe", R"({"protocol":"osc","ip":"h","path":"/v"})");
    EXPECT_EQ(post("/api/store/value", R"({"protocol":"osc","ip":"h","path":"/v","value":42})"), R"({"ok":true})");
    auto subs = jsonObject(env_->call("GET", "/api/store").body)->getArray("subscribe");
    ASSERT_EQ(subs->size(), 1u);
    // Compared as text, so the check holds whether the value is listed as a number or as a string.
    EXPECT_EQ(subs->getObject(0)->get("value").toString(), "42");
    EXPECT_EQ(post("/api/store/value", R"({"protocol":"osc","ip":"h"})", 400),
              R"({"error":"need protocol+ip+path","ok":false})");

    std::vector<std::string> fired;
    // Records the name of each rule handed to the trigger, so the test sees what fired and not
    // only the count in the reply.
    env_->valueStore->setRuleTrigger([&](const DataPoint& dp) { fired.push_back(dp.name); });
    create("rule", R"({"name":"F"})");
    EXPECT_EQ(post("/api/store/rule/run", R"({"name":"F","value":7})"), R"({"fired":1,"ok":true})");
    // Running a name no rule has is no error: "ok" stays true and only "fired" is 0. A missing
    // name is refused with 400.
    EXPECT_EQ(post("/api/store/rule/run", R"({"name":"none"})"), R"({"fired":0,"ok":true})");
    EXPECT_EQ(post("/api/store/rule/run", R"({})", 400), R"({"error":"name required","ok":false})");
    // Exactly one entry: neither the unknown name nor the refused call reached the trigger, and
    // the rule had fired by the time its request was answered.
    EXPECT_EQ(fired, std::vector<std::string>{"F"});
}

TEST_F(StoreRoutesTest, Remove) {
    const std::string id = create("store", R"({"protocol":"osc","ip":"h","path":"/s"})");
    auto unknown = env_->call("DELETE", "/api/store/store/unknown");
    EXPECT_EQ(unknown.status, 200);
    EXPECT_EQ(unknown.body, R"({"ok":false})");
    // The id is real but the kind is not. The entry survives this call, since the delete with the
    // right kind still finds it.
    EXPECT_EQ(env_->call("DELETE", "/api/store/nope/" + id).status, 400);
    EXPECT_EQ(env_->call("DELETE", "/api/store/store/" + id).body, R"({"ok":true})");
    env_.reset();
    env_ = std::make_unique<ApiEnv>(dir_.path());
    // Empty after a restart, so the entry was removed from the database and not just from memory.
    EXPECT_TRUE(env_->valueStore->stores().empty());
}

TEST_F(StoreRoutesTest, RemoveRefusedWhileARuleUsesTheVariable) {
    create("store", R"({"protocol":"osc","ip":"h","path":"/s"})");
    auto stores = jsonObject(env_->call("GET", "/api/store").body)->getArray("store");
    const std::string id = stores->getObject(0)->getValue<std::string>("id");
    // The test does not choose the variable name; it reads it from the listing and writes it into
    // the rule's code, which becomes "return " followed by that name. That mention is what blocks
    // the delete.
    const std::string variable = stores->getObject(0)->getValue<std::string>("variable");
    const std::string rule = create("rule", R"({"name":"User","protocol":"osc","ip":"h","path":"/s"})");
    post("/api/store/code", R"({"kind":"rule","id":")" + rule + R"(","code":"return )" + variable + R"("})");
    auto r = env_->call("DELETE", "/api/store/store/" + id);
    EXPECT_EQ(r.status, 409);
    EXPECT_NE(r.body.find("in use in script"), std::string::npos) << r.body;
}

TEST_F(StoreRoutesTest, LuaRuleCodeThatDoesNotCompileIsRefused) {
    const std::string id = create("rule", R"({"name":"L","protocol":"osc","ip":"h","path":"/l"})");
    // Members without braces, so that each body can add its own before closing.
    const std::string rule = R"("kind":"rule","id":")" + id + R"(")";
    // Not Lua yet: any code is stored; the switch to Lua checks it.
    EXPECT_EQ(post("/api/store/code", "{" + rule + R"(,"code":"x = = 1"})"), R"({"ok":true})");
    EXPECT_EQ(post("/api/store/mode", "{" + rule + R"(,"mode":"lua"})", 400),
              R"({"error":"line 1: unexpected symbol near '='","line":1,"ok":false})");
    // The refused switch left the rule out of Lua with its bad code still stored. Once the code
    // compiles, the same switch is accepted.
    EXPECT_EQ(post("/api/store/code", "{" + rule + R"(,"code":"return 1"})"), R"({"ok":true})");
    EXPECT_EQ(post("/api/store/mode", "{" + rule + R"(,"mode":"lua"})"), R"({"ok":true})");
    // In Lua: a code that does not compile is refused and the stored one stays.
    const auto body = post("/api/store/code", "{" + rule + R"(,"code":"local a = 1\nreturn a +"})", 400);
    EXPECT_NE(body.find(R"("line":2)"), std::string::npos) << body;
    // The code accepted before is still listed, so the refused one did not replace it.
    EXPECT_NE(env_->call("GET", "/api/store").body.find(R"("code":"return 1")"), std::string::npos);
    // Code that would never end if run is only compiled.
    EXPECT_EQ(post("/api/store/code", "{" + rule + R"(,"code":"while true do end"})"), R"({"ok":true})");
}

}  // namespace
}  // namespace tvq
