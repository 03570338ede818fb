// Routing group routes against the running API and the database; the Dante controller is
// present but not started, so it knows no devices and only queues commands.

#include "ApiTestEnv.h"

#include "facility/DanteController.h"
#include "facility/SyslogServer.h"
#include "support/ResidentMemory.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonArray;
using test::jsonObject;

// Exercises creating, reading, changing, capturing, comparing, applying and deleting routing
// groups through HTTP calls, with the stored group read straight from the database where a reply
// alone would not prove it. The controller knows no devices, so a diff lists the whole group as to
// add, a capture yields an empty list and an apply only counts queued commands. The fixture's
// environment points at the controller and syslog server declared before it, and is therefore
// destroyed first. Tests mostly start from the create helper, which checks for status 201 and
// hands back the parsed reply.
class RoutingGroupRoutesTest : public ::testing::Test {
protected:
    test::LogCapture log_;
    DanteController dante_{log_.logger()};
    SyslogServer syslog_{0, 100, log_.logger()};
    test::ApiTempDir dir_;
    std::unique_ptr<ApiEnv> env_ = std::make_unique<ApiEnv>(dir_.path(), test::ApiExtras{&syslog_, &dante_});

    // Uses EXPECT because a function that returns a value cannot use ASSERT; a failed create is
    // recorded and the reply is still parsed.
    Poco::JSON::Object::Ptr create(const std::string& body) {
        auto r = env_->call("POST", "/api/routing-groups", body);
        EXPECT_EQ(r.status, 201) << r.body;
        return jsonObject(r.body);
    }
};

// A save of a large group parses, stores and answers some hundred megabytes of small
// objects on a worker thread; once it is answered, that memory goes back to the system
// instead of staying with the worker's arena (each worker would keep its own).
TEST_F(RoutingGroupRoutesTest, SavingALargeGroupGivesItsMemoryBack) {
    if (!test::kResidentBoundsApply) GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine";
    constexpr int kEntries = 100000;
    std::string body = R"({"subs":[)";
    for (int i = 0; i < kEntries; ++i) {
        if (i) body += ',';
        // Numbers the entries so that no receive channel repeats, since a group with a duplicate
        // fails to save: entry 130 becomes device r2, channel 2 (130 / 64 and 130 % 64).
        body += R"({"rxDevice":"r)" + std::to_string(i / 64) + R"(","rxChannel":")" + std::to_string(i % 64) +
                R"(","txDevice":"t","txChannel":"1"})";
    }
    body += "]}";
    const std::string id = create(R"({"name":"big"})")->getValue<std::string>("id");
    // Measured after the request text and the group exist, so neither counts towards the growth.
    const std::size_t before = test::residentBytes();
    // Saves twice, so that memory kept from one save to the next would add up.
    for (int save = 0; save < 2; ++save) {
        const auto reply = env_->call("PUT", "/api/routing-groups/" + id, body);
        ASSERT_EQ(reply.status, 200);
        EXPECT_NE(reply.body.find(R"("subCount":100000)"), std::string::npos);
    }
    // Each save takes about 300 MB at its peak; what stays is the replies' text here.
    EXPECT_LT(test::residentBytes(), before + 100 * test::kMiB);
}

TEST_F(RoutingGroupRoutesTest, CreateReadListAndRestart) {
    auto g = create(R"({"name":"Morning","description":"d","logEnabled":true,"subs":[
        {"rxDevice":"rx1","rxChannel":"1","txDevice":"tx","txChannel":"A"},
        {"kind":"other","rxDevice":"rx2","rxChannel":"2"}]})");
    // Creating ignores the logEnabled that was sent; a later PUT can turn it on.
    EXPECT_FALSE(g->getValue<bool>("logEnabled"));
    EXPECT_EQ(g->getValue<int>("subCount"), 2);
    const std::string id = g->getValue<std::string>("id");

    // The old environment must be gone before a new one opens the same directory; assigning alone
    // would build the new one while the old still ran.
    env_.reset();
    env_ = std::make_unique<ApiEnv>(dir_.path(), test::ApiExtras{&syslog_, &dante_});
    auto list = env_->call("GET", "/api/routing-groups");
    auto groups = jsonArray(list.body);
    ASSERT_EQ(groups->size(), 1u);
    // The list does not load the subscriptions: it shows a count of 0 and no subs for a group that
    // has two stored. The read of the single group below returns both.
    EXPECT_EQ(groups->getObject(0)->getValue<int>("subCount"), 0);
    EXPECT_FALSE(groups->getObject(0)->has("subs"));

    auto one = env_->call("GET", "/api/routing-groups/" + id);
    EXPECT_EQ(one.status, 200);
    auto read = jsonObject(one.body);
    EXPECT_EQ(read->getValue<std::string>("description"), "d");
    auto subs = read->getArray("subs");
    ASSERT_EQ(subs->size(), 2u);
    // An entry sent without a kind is stored as "dante".
    EXPECT_EQ(subs->getObject(0)->getValue<std::string>("kind"), "dante");
    EXPECT_NE(one.body.find(R"({"kind":"dante","rxChannel":"1","rxDevice":"rx1","txChannel":"A","txDevice":"tx"})"),
              std::string::npos);
}

TEST_F(RoutingGroupRoutesTest, SubsThatAreNotSubscriptionsAreRefusedAndNothingIsStored) {
    // One valid group is stored first, so the refused PUTs below have something they could damage.
    const std::string id =
        create(R"({"name":"G","subs":[{"rxDevice":"r","rxChannel":"1","txDevice":"t","txChannel":"1"}]})")
            ->getValue<std::string>("id");
    // One byte more than the 31 that a name may have.
    const std::string name32(32, 'n');
    // Each subs text is pasted into the request as raw JSON, so null here is an explicit null,
    // which is refused although leaving subs out is allowed. The index in an error counts from
    // zero: a good entry followed by a bad one reports subs[1]. An entry needs its receive side
    // only, so a missing source is no error.
    const struct {
        std::string subs;
        std::string error;
    } cases[] = {
        {R"("x")", "subs must be an array of objects"},
        {R"({"rxDevice":"r"})", "subs must be an array of objects"},
        {"null", "subs must be an array of objects"},
        {"[5]", "subs[0] must be an object"},
        {R"([{"rxDevice":"r","rxChannel":"1"},"x"])", "subs[1] must be an object"},
        {R"([{"rxDevice":"r","rxChannel":"1"},{"rxDevice":"r","txDevice":"t"}])", "subs[1]: rxDevice and rxChannel required"},
        {R"([{"rxDevice":")" + name32 + R"(","rxChannel":"1"}])", "subs[0]: rxDevice too long (at most 31 bytes)"},
        {R"([{"rxDevice":"r","rxChannel":"1","txChannel":"a\u0000"}])", "subs[0]: txChannel must not hold control characters"},
    };
    for (const auto& c : cases) {
        // Both requests also carry the name "H", so a write that stored the name before checking
        // the subs would show up below.
        auto post = env_->call("POST", "/api/routing-groups", R"({"name":"H","subs":)" + c.subs + "}");
        EXPECT_EQ(post.status, 400) << c.subs;
        EXPECT_EQ(post.body, R"({"error":")" + c.error + R"(","ok":false})") << c.subs;
        auto put = env_->call("PUT", "/api/routing-groups/" + id, R"({"name":"H","subs":)" + c.subs + "}");
        EXPECT_EQ(put.status, 400) << c.subs;
        EXPECT_EQ(put.body, post.body) << c.subs;
    }
    // None of the eight refused POSTs left a group behind.
    EXPECT_EQ(jsonArray(env_->call("GET", "/api/routing-groups").body)->size(), 1u);
    RoutingGroup stored;
    // Read from the database because the list's count would not reveal a lost subscription.
    ASSERT_TRUE(env_->database->loadRoutingGroup(id, stored));
    EXPECT_EQ(stored.name, "G");
    EXPECT_EQ(stored.subs.size(), 1u);
}

TEST_F(RoutingGroupRoutesTest, ChangeCaptureDiffDelete) {
    const std::string id =
        create(R"({"name":"G","subs":[{"rxDevice":"r","rxChannel":"1","txDevice":"t","txChannel":"1"}]})")
            ->getValue<std::string>("id");
    // An empty name is stored as sent, while the missing subs keep the one entry already there.
    auto keep = jsonObject(env_->call("PUT", "/api/routing-groups/" + id, R"({"name":"","logEnabled":true})").body);
    EXPECT_EQ(keep->getValue<std::string>("name"), "");
    EXPECT_TRUE(keep->getValue<bool>("logEnabled"));
    EXPECT_EQ(keep->getValue<int>("subCount"), 1);

    auto diff = env_->call("GET", "/api/routing-groups/" + id + "/diff");
    EXPECT_EQ(diff.body,
              R"({"toAdd":[{"kind":"dante","rxChannel":"1","rxDevice":"r","txChannel":"1","txDevice":"t"}],"toRemove":[],"unchanged":[]})");

    // An empty array empties the group, unlike a missing subs, which leaves it alone.
    auto emptied = jsonObject(env_->call("PUT", "/api/routing-groups/" + id, R"({"subs":[]})").body);
    EXPECT_EQ(emptied->getValue<int>("subCount"), 0);
    // Puts an entry back so that the capture has something to replace; with no devices known it
    // replaces it with nothing and still answers ok.
    env_->call("PUT", "/api/routing-groups/" + id, R"({"subs":[{"rxDevice":"r","rxChannel":"1"}]})");
    EXPECT_EQ(env_->call("POST", "/api/routing-groups/" + id + "/capture").body, R"({"ok":true,"subCount":0})");
    RoutingGroup stored;
    ASSERT_TRUE(env_->database->loadRoutingGroup(id, stored));
    EXPECT_TRUE(stored.subs.empty());

    EXPECT_EQ(env_->call("DELETE", "/api/routing-groups/" + id).body, R"({"ok":true})");
    // Deleting a group that is already gone is also answered with ok, so a repeated delete is
    // harmless to the caller.
    EXPECT_EQ(env_->call("DELETE", "/api/routing-groups/" + id).body, R"({"ok":true})");
    EXPECT_EQ(env_->call("GET", "/api/routing-groups").body, "[]");
}

TEST_F(RoutingGroupRoutesTest, ApplyQueuesAndLogs) {
    const std::string id = create(R"({"name":"G","subs":[
        {"rxDevice":"r","rxChannel":"1","txDevice":"t","txChannel":"1"},
        {"kind":"other","rxDevice":"r","rxChannel":"2","txDevice":"t","txChannel":"2"}]})")
                               ->getValue<std::string>("id");
    // Logging has to be switched on by a PUT, because the create above would have dropped it.
    env_->call("PUT", "/api/routing-groups/" + id, R"({"logEnabled":true})");
    // Only the "dante" entry is queued; the one of kind "other" is passed over. Without a body the
    // mode is strict.
    EXPECT_EQ(env_->call("POST", "/api/routing-groups/" + id + "/apply").body,
              R"({"mode":"strict","ok":true,"queued":1,"removed":0})");
    // The mode comes back spelled as it was sent, which also tells the two applies apart in the
    // log.
    EXPECT_EQ(env_->call("POST", "/api/routing-groups/" + id + "/apply", R"({"mode":"Strict"})").body,
              R"({"mode":"Strict","ok":true,"queued":1,"removed":0})");
    auto entries = jsonArray(env_->call("GET", "/api/syslog").body);
    ASSERT_GE(entries->size(), 1u);
    // Entry 0 shows "Strict", the second apply, so the newest message comes first.
    EXPECT_EQ(entries->getObject(0)->getValue<std::string>("message"),
              "routing-group 'G' applied [mode=Strict queued=1 removed=0]");
}

TEST_F(RoutingGroupRoutesTest, Errors) {
    // A PUT checks its body before it looks for the group: with no body an unknown id gives 400,
    // with "{}" it gives 404. Apply needs no body, so there the unknown id is what is reported.
    // The last case lists one receive channel twice, which passes the field checks and fails only
    // when saved, hence 500.
    const std::vector<test::RouteCase> cases = {
        {"POST", "/api/routing-groups", "", 400, R"({"error":"json body required","ok":false})"},
        {"POST", "/api/routing-groups", R"({"description":"x"})", 400, R"({"error":"name required","ok":false})"},
        {"GET", "/api/routing-groups/nope", "", 404, R"({"error":"group not found","ok":false})"},
        {"PUT", "/api/routing-groups/nope", "{}", 404, R"({"error":"group not found","ok":false})"},
        {"PUT", "/api/routing-groups/nope", "", 400, R"({"error":"json body required","ok":false})"},
        {"POST", "/api/routing-groups/nope/capture", "", 404, R"({"error":"group not found","ok":false})"},
        {"GET", "/api/routing-groups/nope/diff", "", 404, R"({"error":"group not found","ok":false})"},
        {"POST", "/api/routing-groups/nope/apply", "", 404, R"({"error":"group not found","ok":false})"},
        {"POST", "/api/routing-groups",
         R"({"name":"dup","subs":[{"rxDevice":"r","rxChannel":"1"},{"rxDevice":"r","rxChannel":"1"}]})", 500,
         R"({"error":"save failed","ok":false})"},
    };
    test::expectRoutes(*env_, cases);
    setStandaloneAdmin(false);
    // EXPECT rather than ASSERT, so the line that restores the setting runs even if this fails;
    // the setting is not part of the fixture and would otherwise stay off for later tests in the
    // process.
    EXPECT_EQ(env_->call("POST", "/api/routing-groups", R"({"name":"x"})").status, 403);
    setStandaloneAdmin(true);
}

// With no controller at all, apply and capture still answer ok, with nothing queued and an empty
// group, instead of failing.
TEST(RoutingGroupRoutesWithoutDante, CaptureEmptiesAndApplyQueuesNothing) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    auto r = env.call("POST", "/api/routing-groups",
                      R"({"name":"G","captureFromCurrent":true,"subs":[{"rxDevice":"r","rxChannel":"1"}]})");
    ASSERT_EQ(r.status, 201);
    const std::string id = jsonObject(r.body)->getValue<std::string>("id");
    EXPECT_EQ(env.call("POST", "/api/routing-groups/" + id + "/apply").body,
              R"({"mode":"strict","ok":true,"queued":0,"removed":0})");
    EXPECT_EQ(env.call("POST", "/api/routing-groups/" + id + "/capture").body, R"({"ok":true,"subCount":0})");
}

}  // namespace
}  // namespace tvq
