// Scheduled task routes against the running API and the database.

#include "ApiTestEnv.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonArray;
using test::jsonObject;

// Drives creating, reading, changing and deleting scheduled tasks over HTTP, and looks into the
// database where a reply alone would not prove what was stored. Tests get their ids through
// create(), then use them in later requests. The fixture is built anew for each test, so tasks,
// and even a dropped table, do not carry over. The directory is declared before the environment,
// so it outlives it and keeps the data when a test replaces the environment.
class TaskRoutesTest : public ::testing::Test {
protected:
    test::ApiTempDir dir_;
    std::unique_ptr<ApiEnv> env_ = std::make_unique<ApiEnv>(dir_.path());

    // Posts the body and returns the parsed reply. The status check is an EXPECT because ASSERT
    // cannot be used in a function that returns a value, so after a failure the reply is still
    // parsed.
    Poco::JSON::Object::Ptr create(const std::string& body) {
        auto r = env_->call("POST", "/api/scheduled-tasks", body);
        EXPECT_EQ(r.status, 201) << r.body;
        return jsonObject(r.body);
    }
};

TEST_F(TaskRoutesTest, CreateDefaultsAndRestart) {
    auto task = create(R"({"name":"b","cron":"*/5 * * * *","targetId":"g1"})");
    EXPECT_EQ(task->getValue<std::string>("action"), "routing-group");
    EXPECT_TRUE(task->getValue<bool>("enabled"));
    EXPECT_FALSE(task->getValue<bool>("logEnabled"));
    EXPECT_EQ(task->getValue<std::string>("cron"), "*/5 * * * *");
    EXPECT_EQ(task->getValue<Poco::Int64>("lastTriggered"), 0);
    EXPECT_GT(task->getValue<Poco::Int64>("createdAt"), 0);

    // The action is matched with its case: "Rule-Destination" is not recognised and falls back to
    // routing-group, without an error. A null enabled counts as not given and leaves the default
    // true.
    auto other = create(R"({"name":"a","cron":"* * * * *","targetId":"r","action":"Rule-Destination","enabled":null,"logEnabled":true,"payload":"p"})");
    EXPECT_EQ(other->getValue<std::string>("action"), "routing-group");
    EXPECT_TRUE(other->getValue<bool>("enabled"));
    EXPECT_TRUE(other->getValue<bool>("logEnabled"));
    auto third = create(R"({"name":"c","cron":"0 * * * *","targetId":"r","action":"rule-destination","enabled":false})");
    EXPECT_EQ(third->getValue<std::string>("action"), "rule-destination");
    EXPECT_FALSE(third->getValue<bool>("enabled"));

    // The old environment must be gone before a new one opens the same directory. Assigning
    // without the reset would build the second while the first still runs.
    env_.reset();
    env_ = std::make_unique<ApiEnv>(dir_.path());
    auto list = jsonArray(env_->call("GET", "/api/scheduled-tasks").body);
    ASSERT_EQ(list->size(), 3u);
    // Task "a" was created second but comes first, so the list does not follow the order of
    // creation.
    EXPECT_EQ(list->getObject(0)->getValue<std::string>("name"), "a");
    EXPECT_EQ(list->getObject(0)->getValue<std::string>("payload"), "p");
    const std::string id = task->getValue<std::string>("id");
    auto one = env_->call("GET", "/api/scheduled-tasks/" + id);
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(jsonObject(one.body)->getValue<std::string>("targetId"), "g1");
    // Members in ascending key order.
    EXPECT_EQ(one.body.rfind(R"({"action":"routing-group","createdAt":)", 0), 0u);
}

TEST_F(TaskRoutesTest, ChangeAppliesOnlyPresentMembers) {
    const std::string id = create(R"({"name":"t","cron":"* * * * *","targetId":"g","logEnabled":true})")->getValue<std::string>("id");
    // Written straight to the database, to give the later changes a value that they must leave
    // alone.
    ASSERT_TRUE(env_->database->setTaskLastTriggered(id, 1234));
    // An empty string is a value and replaces the cron, while null is treated like a missing
    // member, so enabled stays true. The name and logEnabled are not sent and keep their values.
    auto r = env_->call("PUT", "/api/scheduled-tasks/" + id, R"({"cron":"","enabled":null,"action":"rule-destination"})");
    EXPECT_EQ(r.status, 200);
    auto task = jsonObject(r.body);
    EXPECT_EQ(task->getValue<std::string>("cron"), "");
    EXPECT_EQ(task->getValue<std::string>("name"), "t");
    EXPECT_TRUE(task->getValue<bool>("enabled"));
    EXPECT_TRUE(task->getValue<bool>("logEnabled"));
    EXPECT_EQ(task->getValue<std::string>("action"), "rule-destination");

    env_->call("PUT", "/api/scheduled-tasks/" + id, R"({"enabled":false})");
    ScheduledTask stored;
    ASSERT_TRUE(env_->database->loadScheduledTask(id, stored));
    EXPECT_FALSE(stored.enabled);
    // Two changes have gone through by now, and neither reset the trigger time.
    EXPECT_EQ(stored.lastTriggered, 1234);
    EXPECT_EQ(stored.action, TaskAction::RuleDestination);
}

TEST_F(TaskRoutesTest, ErrorsAndDelete) {
    // The order of checks shows in the replies: for the same unknown id, "{}" gives 404 but "[]"
    // gives 400, so the body is judged before the task is looked up. Deleting an unknown id
    // succeeds.
    const std::vector<test::RouteCase> cases = {
        {"POST", "/api/scheduled-tasks", "", 400, R"({"error":"json body required","ok":false})"},
        {"POST", "/api/scheduled-tasks", R"({"name":"x","cron":"* * * * *"})", 400,
         R"({"error":"name/cron/targetId required","ok":false})"},
        {"GET", "/api/scheduled-tasks/nope", "", 404, R"({"error":"task not found","ok":false})"},
        {"PUT", "/api/scheduled-tasks/nope", "{}", 404, R"({"error":"task not found","ok":false})"},
        {"PUT", "/api/scheduled-tasks/nope", "[]", 400, R"({"error":"json body required","ok":false})"},
        {"DELETE", "/api/scheduled-tasks/nope", "", 200, R"({"ok":true})"},
        {"GET", "/api/scheduled-tasks/nope/x", "", 404,
         R"({"error":"no route for GET /api/scheduled-tasks/nope/x","ok":false})"},
    };
    test::expectRoutes(*env_, cases);
    const std::string id = create(R"({"name":"t","cron":"* * * * *","targetId":"g"})")->getValue<std::string>("id");
    EXPECT_EQ(env_->call("DELETE", "/api/scheduled-tasks/" + id).body, R"({"ok":true})");
    EXPECT_EQ(env_->call("GET", "/api/scheduled-tasks").body, "[]");
}

TEST_F(TaskRoutesTest, AdminGateAndFailedSave) {
    setStandaloneAdmin(false);
    EXPECT_EQ(env_->call("POST", "/api/scheduled-tasks", R"({"name":"t","cron":"* * * * *","targetId":"g"})").status, 403);
    EXPECT_EQ(env_->call("GET", "/api/scheduled-tasks").status, 200);
    setStandaloneAdmin(true);
    // With the table gone, a body that is otherwise valid reaches the save and fails there, giving
    // 500 instead of 400.
    env_->execSql("DROP TABLE tq_1_scheduled_tasks");
    auto r = env_->call("POST", "/api/scheduled-tasks", R"({"name":"t","cron":"* * * * *","targetId":"g"})");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, R"({"error":"save failed","ok":false})");
}

}  // namespace
}  // namespace tvq
