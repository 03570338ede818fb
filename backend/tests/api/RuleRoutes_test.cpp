// Script rule, global variable and log routes against the running API, with the database.

#include "ApiTestEnv.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonArray;
using test::jsonObject;

// Exercises script rules, numbered variables and the log list through HTTP calls on a database in
// a temporary directory. Many tests write, call restart to replace the environment with a new one
// on the same directory, and read again, so what they then see was stored and not merely held in
// memory. Tables of requests and exact replies cover the edge cases, and some of them build on the
// state left by the case before. Rows are inserted or a table dropped by direct SQL where the API
// offers no way to set up the situation.
class RuleRoutesTest : public ::testing::Test {
protected:
    test::ApiTempDir dir_;
    std::unique_ptr<ApiEnv> env_ = std::make_unique<ApiEnv>(dir_.path());

    // The reset comes first so that the old environment has let go of the directory before the new
    // one opens it.
    void restart() {
        env_.reset();
        env_ = std::make_unique<ApiEnv>(dir_.path());
    }
    // For tests that keep a single rule; a second one left behind fails the size check.
    Poco::JSON::Object::Ptr onlyRule() {
        auto list = jsonArray(env_->call("GET", "/api/rules").body);
        EXPECT_EQ(list->size(), 1u);
        return list->getObject(0);
    }
};

TEST_F(RuleRoutesTest, CreateDefaultsLanguagesAndRestart) {
    // An empty object is enough to create a rule: it is named "Untitled" and its language is lua.
    // The short forms js and ai are stored as javascript and ai-prompt.
    struct Case {
        const char* body;
        const char* name;
        const char* language;
    } cases[] = {{"{}", "Untitled", "lua"},
                 {R"({"name":"J","language":"js"})", "J", "javascript"},
                 {R"({"name":"L","language":"lua"})", "L", "lua"},
                 {R"({"name":"A","language":"ai"})", "A", "ai-prompt"}};
    for (const auto& c : cases) {
        auto r = env_->call("POST", "/api/rules", c.body);
        ASSERT_EQ(r.status, 201) << c.body;
        const std::string id = jsonObject(r.body)->getValue<std::string>("id");
        EXPECT_EQ(r.body, R"({"id":")" + id + R"(","ok":true})");
        restart();
        // Rules from earlier rounds stay in the list, so this one is looked up by id; without the
        // flag a missing rule would skip the checks and pass.
        bool found = false;
        auto list = jsonArray(env_->call("GET", "/api/rules").body);
        for (std::size_t i = 0; i < list->size(); ++i) {
            auto rule = list->getObject(static_cast<unsigned>(i));
            if (rule->getValue<std::string>("id") != id) continue;
            found = true;
            EXPECT_EQ(rule->getValue<std::string>("name"), c.name);
            EXPECT_EQ(rule->getValue<std::string>("language"), c.language);
        }
        EXPECT_TRUE(found) << c.body;
    }
}

TEST_F(RuleRoutesTest, UpdateRemoveAndRun) {
    // The j delimiter is needed because the script text contains a closing parenthesis followed by
    // a quote, which would end a plain raw string early.
    const std::string id =
        jsonObject(env_->call("POST", "/api/rules", R"j({"name":"R","code":"print('hi')"})j").body)->getValue<std::string>("id");
    auto put = env_->call("PUT", "/api/rules/" + id, R"j({"code":"log('x')"})j");
    EXPECT_EQ(put.status, 200);
    EXPECT_EQ(put.body, R"({"ok":true})");
    restart();
    // An update does not keep what it is not sent: the missing name turned "R" into "Untitled".
    EXPECT_EQ(onlyRule()->getValue<std::string>("name"), "Untitled");
    EXPECT_EQ(onlyRule()->getValue<std::string>("code"), "log('x')");

    auto run = env_->call("POST", "/api/rules/" + id + "/run");
    EXPECT_EQ(run.status, 200);
    EXPECT_EQ(jsonObject(run.body)->getValue<std::string>("rule"), id);

    // Changes the language so that the next run meets one without a runtime.
    env_->call("PUT", "/api/rules/" + id, R"({"language":"javascript"})");
    auto note = jsonObject(env_->call("POST", "/api/rules/" + id + "/run").body);
    // Such a run still reports ok; the note is what tells the caller that the language is not
    // supported yet.
    EXPECT_TRUE(note->getValue<bool>("ok"));
    EXPECT_EQ(note->getValue<std::string>("note"), "Runtime 'javascript' not yet wired up.");

    // A body that is not JSON and a missing body get the same answer. In the last case the id
    // exists: a single rule cannot be read, only the list.
    const std::vector<test::RouteCase> errors = {
        {"POST", "/api/rules", "nope", 400, R"({"error":"json body required","ok":false})"},
        {"PUT", "/api/rules/" + id, "", 400, R"({"error":"json body required","ok":false})"},
        {"PUT", "/api/rules/unknown", "{}", 404, R"({"error":"rule not found","ok":false})"},
        {"DELETE", "/api/rules/unknown", "", 404, R"({"error":"rule not found","ok":false})"},
        {"POST", "/api/rules/unknown/run", "", 404, R"({"error":"rule not found","ok":false})"},
        {"GET", "/api/rules/" + id, "", 404, nullptr},
    };
    test::expectRoutes(*env_, errors);

    EXPECT_EQ(env_->call("DELETE", "/api/rules/" + id).body, R"({"ok":true})");
    // Shows that the delete reached the database and not just the running rules.
    restart();
    EXPECT_EQ(env_->call("GET", "/api/rules").body, "[]");
}

TEST_F(RuleRoutesTest, VariablesByIndex) {
    EXPECT_EQ(env_->call("GET", "/api/vars").body, "[]");
    // Slots end at 999. An index is read from its leading digits, so "7x" writes slot 7, and the
    // next case writes the same slot with an empty name, which leaves "seven" in place. Text
    // without digits and a number too large to read give the plain "idx" error, while 1000 is read
    // and found out of range. keepValue together with a value is refused even when that value is
    // empty.
    struct Case {
        const char* idx;
        const char* body;
        int status;
        const char* reply;
    } cases[] = {
        {"999", R"({"name":"last","value":"v"})", 200, R"({"ok":true})"},
        {"7x", R"({"name":"seven","value":"7"})", 200, R"({"ok":true})"},
        {"7", R"({"name":"","value":"70"})", 200, R"({"ok":true})"},
        {"1000", "{}", 400, R"({"error":"idx out of range","ok":false})"},
        {"abc", "{}", 400, R"({"error":"idx","ok":false})"},
        {"99999999999999999999999", "{}", 400, R"({"error":"idx","ok":false})"},
        {"3", "", 400, R"({"error":"json body required","ok":false})"},
        {"3", R"({"name":"three","value":"","keepValue":true})", 400,
         R"({"error":"'keepValue' keeps the slot's value: send no 'value' with it","ok":false})"},
    };
    for (const auto& c : cases) {
        auto r = env_->call("PUT", std::string("/api/vars/") + c.idx, c.body);
        EXPECT_EQ(r.status, c.status) << c.idx;
        EXPECT_EQ(r.body, c.reply) << c.idx;
    }
    // Variables have no code to check (rule code is checked by POST /api/rules/check), and
    // "check" is no slot either.
    EXPECT_EQ(env_->call("POST", "/api/vars/check", R"({"language":"lua","code":"x ="})").status, 404);
    // Only a value keeps the name; only a name empties the value.
    env_->call("PUT", "/api/vars/7", R"({"value":"8"})");
    env_->call("PUT", "/api/vars/999", R"({"name":"renamed"})");
    restart();
    // Slot 7 went from "7" to "70" to "8" under its first name, and slot 999 lost its value when
    // only a name was sent. Slot 3 is absent, so its refused writes stored nothing. The versions
    // are stripped because their text is not fixed here.
    EXPECT_EQ(test::withoutVersions(env_->call("GET", "/api/vars").body),
              R"([{"idx":7,"name":"seven","value":"8"},{"idx":999,"name":"renamed","value":""}])");
}

// An empty, null or missing name keeps a named slot's name, and the value is stored unless
// "keepValue" is true; a reply that names the variable (a versioned write) names the name kept. An unnamed slot
// written with an empty name and value stays empty.
TEST_F(RuleRoutesTest, AnEmptyOrMissingNameKeepsTheNameAndStoresTheValue) {
    ASSERT_EQ(env_->call("PUT", "/api/vars/2", R"({"name":"level","value":"7"})").status, 200);
    // The order matters, as each case starts from the slot the previous one left: the 13 stored by
    // the fifth case is what keepValue preserves in the sixth while the name changes to "gain".
    // The last case sends keepValue as false and no value, which empties it.
    struct Case {
        const char* body;
        const char* listed;
    } cases[] = {
        {R"({"name":"","value":"9"})", R"([{"idx":2,"name":"level","value":"9"}])"},
        {R"({"name":null,"value":"10"})", R"([{"idx":2,"name":"level","value":"10"}])"},
        {R"({"value":"11"})", R"([{"idx":2,"name":"level","value":"11"}])"},
        {R"({"name":"","value":""})", R"([{"idx":2,"name":"level","value":""}])"},
        {R"({"value":"13"})", R"([{"idx":2,"name":"level","value":"13"}])"},
        {R"({"name":"gain","keepValue":true})", R"([{"idx":2,"name":"gain","value":"13"}])"},
        {R"({"name":"level","keepValue":false})", R"([{"idx":2,"name":"level","value":""}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto r = env_->call("PUT", "/api/vars/2", c.body);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, R"({"ok":true})");
        EXPECT_EQ(test::withoutVersions(env_->call("GET", "/api/vars").body), c.listed);
    }
    // Taken from the current list, since the versioned write below has to name the slot's present
    // version.
    const std::string version =
        test::jsonArray(env_->call("GET", "/api/vars").body)->getObject(0)->getValue<std::string>("version");
    auto versioned = env_->call("PUT", "/api/vars/2", R"({"name":"","value":"12","version":")" + version + "\"}");
    EXPECT_EQ(versioned.status, 200);
    // The request sent an empty name, yet the reply gives the stored one, so the caller learns
    // what was kept.
    EXPECT_EQ(test::jsonObject(versioned.body)->getValue<std::string>("name"), "level");
    // Slot 5 has no name to keep, and the list below does not show it.
    EXPECT_EQ(env_->call("PUT", "/api/vars/5", R"({"name":"","value":""})").body, R"({"ok":true})");
    restart();
    EXPECT_EQ(test::withoutVersions(env_->call("GET", "/api/vars").body), R"([{"idx":2,"name":"level","value":"12"}])");
}

TEST_F(RuleRoutesTest, LogsNewestFirst) {
    EXPECT_EQ(env_->call("GET", "/api/logs").body, "[]");
    // Inserted with fixed times, so the expected order does not depend on the clock.
    env_->execSql("INSERT INTO logs(ts,source,level,message) VALUES(10,'a','info','first')");
    env_->execSql("INSERT INTO logs(ts,source,level,message) VALUES(20,'b','warn','second')");
    // Extra text after the logs path is ignored and the same list is returned.
    auto r = env_->call("GET", "/api/logs/anything");
    EXPECT_EQ(r.status, 200);
    auto list = jsonArray(r.body);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->getObject(0)->getValue<std::string>("message"), "second");
    // Position 1 is right after the opening bracket, so this entry is the first in the list.
    EXPECT_EQ(r.body.substr(0, 50).find(R"({"id":2,"level":"warn","message":"second")"), 1u);
}

TEST_F(RuleRoutesTest, FailedDatabaseWriteIsNotSuccess) {
    // Makes the next write fail in the database; the request itself is valid, so the answer must
    // be a 500 that names the failed operation.
    env_->execSql("DROP TABLE vars");
    auto r = env_->call("PUT", "/api/vars/1", R"({"value":"x"})");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, R"({"error":"database write failed: saveGlobalVar","ok":false})");
}

TEST_F(RuleRoutesTest, LuaThatDoesNotCompileIsRefusedAndChecked) {
    auto r = env_->call("POST", "/api/rules", R"({"name":"Bad","code":"if x then"})");
    EXPECT_EQ(r.status, 400) << r.body;
    EXPECT_EQ(r.body, R"({"error":"line 1: 'end' expected near <eof>","line":1,"ok":false})");
    // The refused rule was not stored.
    EXPECT_EQ(jsonArray(env_->call("GET", "/api/rules").body)->size(), 0u);

    // Compiles but would never end, so this also shows that checking a rule does not run it.
    r = env_->call("POST", "/api/rules", R"({"name":"Good","code":"while true do end"})");
    ASSERT_EQ(r.status, 201) << r.body;
    const std::string id = jsonObject(r.body)->getValue<std::string>("id");
    r = env_->call("PUT", "/api/rules/" + id, R"({"name":"Good","code":"return +"})");
    EXPECT_EQ(r.status, 400) << r.body;
    // The refused update left the earlier code in place.
    EXPECT_EQ(onlyRule()->getValue<std::string>("code"), "while true do end");
    // JavaScript is stored unchecked here.
    EXPECT_EQ(env_->call("PUT", "/api/rules/" + id, R"({"name":"Good","language":"javascript","code":"return +"})").status, 200);

    const struct {
        const char* body;
        const char* reply;
    } checks[] = {
        {R"({"language":"lua","code":"return 1"})", R"({"ok":true})"},
        {R"({"language":"lua","code":"local a = 1\nx ="})", R"({"error":"line 2: unexpected symbol near <eof>","line":2,"ok":false})"},
        {R"({"language":"js","code":"x ="})", R"({"ok":true})"},
    };
    for (const auto& c : checks) EXPECT_EQ(env_->call("POST", "/api/rules/check", c.body).body, c.reply) << c.body;
}

}  // namespace
}  // namespace tvq
