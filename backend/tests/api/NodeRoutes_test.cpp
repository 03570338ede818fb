// Node routes against the running API: kinds, list, add, change, remove, tree, and what
// reaches the database.

#include "ApiTestEnv.h"

#include <Poco/String.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonArray;
using test::jsonObject;

// Every test gets its own directory and a running API on it, sends requests, and then checks up to
// three places that must agree: the reply, the rows in the database and the running fake nodes.
// The helpers cover the common steps, adding a node that must succeed and reading its stored row.
// Since the environment is held by pointer, a test can drop it and build another on the same
// directory to act out a restart.
class NodeRoutesTest : public ::testing::Test {
protected:
    // Must stay ahead of env_, whose initializer uses its path. Members are destroyed in reverse
    // order, so the directory also outlives the database opened in it.
    test::ApiTempDir dir_;
    std::unique_ptr<ApiEnv> env_ = std::make_unique<ApiEnv>(dir_.path());

    // Uses EXPECT because the ASSERT macros return without a value and so do not compile in a
    // function that returns a string. After a wrong status it still goes on to read the id.
    std::string addNode(const std::string& body) {
        auto r = env_->call("POST", "/api/nodes", body);
        EXPECT_EQ(r.status, 201) << r.body;
        return jsonObject(r.body)->getValue<std::string>("id");
    }
    // Loads the rows anew on each call, so it shows what was written and not what the running node
    // holds.
    NodeRow row(const std::string& id) {
        for (const NodeRow& row : env_->database->loadNodeRows())
            if (row.id == id) return row;
        // An unknown id gives a default row with an empty id, so comparing row(id).id with id also
        // tests that the row exists.
        return {};
    }
};

TEST_F(NodeRoutesTest, KindsAndEmptyList) {
    auto kinds = env_->call("GET", "/api/node-types/extra");
    EXPECT_EQ(kinds.status, 200);
    EXPECT_NE(kinds.body.find(R"("type":"fake")"), std::string::npos);
    EXPECT_EQ(env_->call("GET", "/api/nodes").body, "[]");
    EXPECT_EQ(env_->call("POST", "/api/node-types").status, 404);
    // A single node has no GET route. This 404 comes from the routing and names method and path,
    // unlike the "node not found" of routes that look an id up.
    EXPECT_EQ(env_->call("GET", "/api/nodes/x").body, R"({"error":"no route for GET /api/nodes/x","ok":false})");
}

TEST_F(NodeRoutesTest, AddStoresAndSurvivesRestart) {
    // The port is sent as text and must be stored as the number 8080.
    auto r = env_->call("POST", "/api/nodes", R"({"type":"fake","name":"Desk","ip":"10.0.0.5","port":"8080","password":"pw"})");
    ASSERT_EQ(r.status, 201);
    auto reply = jsonObject(r.body);
    const std::string id = reply->getValue<std::string>("id");
    EXPECT_EQ(r.body, R"({"id":")" + id + R"(","ok":true})");
    EXPECT_EQ(row(id).port, 8080);
    EXPECT_EQ(row(id).password, "pw");

    // The old environment has to go first. Assigning the new one directly would build it while the
    // old one still had the same directory open.
    env_.reset();
    env_ = std::make_unique<ApiEnv>(dir_.path());
    auto list = jsonArray(env_->call("GET", "/api/nodes").body);
    // An ASSERT, since the lines below read element 0.
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->getObject(0)->getValue<std::string>("name"), "Desk");
    EXPECT_EQ(list->getObject(0)->getValue<std::string>("id"), id);
}

TEST_F(NodeRoutesTest, AddErrors) {
    // Replies are compared byte for byte, member order included. Texts with a closing parenthesis
    // right before a quote need the raw string delimiter j, or the literal would end there.
    struct Case {
        const char* body;
        int status;
        const char* reply;
    } cases[] = {
        {"[1]", 400, R"({"error":"json body required","ok":false})"},
        {R"({"name":"x"})", 400, R"({"error":"type required","ok":false})"},
        {R"({"type":"fake","port":70000})", 400, R"({"error":"port must be between 0 and 65535","ok":false})"},
        {R"({"type":"fake","port":-1})", 400, R"({"error":"port must be between 0 and 65535","ok":false})"},
        {R"({"type":"fake","options":{"a":1}})", 400, R"({"error":"node type 'fake' takes no options","ok":false})"},
        {R"({"type":"fake","options":5})", 400, R"({"error":"node type 'fake' takes no options","ok":false})"},
        {R"({"type":"nope"})", 400, R"j({"error":"addNode failed (unknown type?)","ok":false})j"},
        // a number no integer holds names its member, not the body
        {R"({"type":"fake","port":99999999999999999999})", 400, R"({"error":"port out of range","ok":false})"},
        {R"({"type":"fake","port":-99999999999999999999})", 400, R"({"error":"port out of range","ok":false})"},
        {R"({"type":"fake","ip":"h","port":1e400})", 400, R"({"error":"port out of range","ok":false})"},
        {R"({"type":"fake","ip":"h\u0007"})", 400, R"({"error":"ip must not hold control characters","ok":false})"},
        {R"({"type":"fake","ip":"h\u2066"})", 400, R"({"error":"ip must not hold bidi control characters","ok":false})"},
    };
    for (const auto& c : cases) {
        auto r = env_->call("POST", "/api/nodes", c.body);
        EXPECT_EQ(r.status, c.status) << c.body;
        EXPECT_EQ(r.body, c.reply) << c.body;
    }
    // One byte over the limit of 253. Dropping one character below gives the longest host that is
    // accepted, so both sides of the limit are tested.
    const std::string longHost(254, 'a');
    auto tooLong = env_->call("POST", "/api/nodes", R"({"type":"fake","ip":")" + longHost + "\"}");
    EXPECT_EQ(tooLong.status, 400);
    EXPECT_EQ(tooLong.body, R"j({"error":"ip too long (at most 253 bytes)","ok":false})j");
    // Has to run before the next line, whose add succeeds and leaves a row.
    EXPECT_TRUE(env_->database->loadNodeRows().empty());
    EXPECT_EQ(row(addNode(R"({"type":"fake","ip":")" + longHost.substr(1) + "\"}")).ip.size(), 253u);
    // Empty options of every spelling are accepted and stored empty.
    for (const char* options : {"{}", "null", R"("  ")"}) {
        // An empty object, null and a text of blanks all count as no options, although this kind
        // refuses options with content.
        const std::string id = addNode(std::string(R"({"type":"fake","options":)") + options + "}");
        EXPECT_EQ(row(id).options, "") << options;
    }
}

TEST_F(NodeRoutesTest, ChangeKeepsKindAndStoredPassword) {
    const std::string id = addNode(R"({"type":"fake","name":"A","ip":"h1","port":1,"password":"secret"})");
    // The body names another type and leaves the password out: the type must be ignored and the
    // stored password kept.
    auto r = env_->call("PUT", "/api/nodes/" + id, R"({"type":"other","name":"B","ip":"h2","port":2})");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"ok":true})");
    NodeRow stored = row(id);
    EXPECT_EQ(stored.type, "fake");
    EXPECT_EQ(stored.name, "B");
    EXPECT_EQ(stored.ip, "h2");
    EXPECT_EQ(stored.port, 2);
    EXPECT_EQ(stored.password, "secret");
    // The row alone would not show that the change took effect, so the running node is asked for
    // its kind and its new host as well.
    EXPECT_EQ(env_->nodeManager->getNode(id)->type(), "fake");
    EXPECT_EQ(env_->fakes.node(id)->host(), "h2");
    // The list tells that one is stored, never what it is.
    const std::string listed = env_->call("GET", "/api/nodes").body;
    EXPECT_NE(listed.find(R"("hasPassword":true)"), std::string::npos) << listed;
    // Searches the whole listing, so the password may not turn up under any member.
    EXPECT_EQ(listed.find("secret"), std::string::npos) << listed;

    // A password that is present but empty clears the stored one, whereas a missing one, as in the
    // change above, keeps it.
    EXPECT_EQ(env_->call("PUT", "/api/nodes/" + id, R"({"ip":"h2","password":""})").status, 200);
    EXPECT_EQ(row(id).password, "");
    EXPECT_NE(env_->call("GET", "/api/nodes").body.find(R"("hasPassword":false)"), std::string::npos);
}

TEST_F(NodeRoutesTest, ChangeErrors) {
    // Added before the table because the rows build their paths from its id.
    const std::string id = addNode(R"({"type":"fake","ip":"h"})");
    struct Case {
        std::string uri;
        const char* body;
        int status;
        const char* reply;
    } cases[] = {
        {"/api/nodes/" + id, "", 400, R"({"error":"json body required","ok":false})"},
        {"/api/nodes/" + id, R"({"name":"x"})", 400, R"({"error":"ip required","ok":false})"},
        {"/api/nodes/" + id, R"({"ip":"h","port":65536})", 400,
         R"({"error":"port must be between 0 and 65535","ok":false})"},
        {"/api/nodes/" + id, R"({"ip":"h\r\nX"})", 400, R"({"error":"ip must not hold control characters","ok":false})"},
        {"/api/nodes/" + id, R"({"ip":"h","port":18446744073709551616})", 400,
         R"({"error":"port out of range","ok":false})"},
        {"/api/nodes/unknown", R"({"ip":"h"})", 404, R"j({"error":"updateNode failed (id unknown?)","ok":false})j"},
        {"/api/nodes/" + id, R"({"ip":"h","options":{"x":1}})", 400,
         R"({"error":"node type 'fake' takes no options","ok":false})"},
    };
    // 65536 is one past the highest port and gets the range message, while 18446744073709551616 is
    // 2 to the power of 64, too large for a 64-bit integer, and gets "port out of range". The
    // unknown id comes with a valid body, so its 404 can only be about the id.
    for (const auto& c : cases) {
        auto r = env_->call("PUT", c.uri, c.body);
        EXPECT_EQ(r.status, c.status) << c.body;
        EXPECT_EQ(r.body, c.reply) << c.body;
    }
    // The row with line breaks in its address would have changed this value had it been stored.
    EXPECT_EQ(row(id).ip, "h");
}

TEST_F(NodeRoutesTest, RemoveTreeAndStream) {
    const std::string id = addNode(R"({"type":"fake","ip":"h"})");
    auto tree = env_->call("GET", "/api/nodes/" + id + "/tree");
    EXPECT_EQ(tree.status, 200);
    // Only the shape is checked here: the tree is a JSON array.
    EXPECT_EQ(tree.body.front(), '[');
    auto missing = env_->call("GET", "/api/nodes/nope/tree");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, R"({"error":"node not found","ok":false})");
    auto stream = env_->call("GET", "/api/nodes/" + id + "/levels/stream");
    // The path is still answered, with 410 and a pointer to the replacement, where an unknown path
    // would give 404.
    EXPECT_EQ(stream.status, 410);
    EXPECT_EQ(stream.body, R"({"error":"SSE removed — use /ws + type tolvareen.dhd.levels","ok":false})");

    auto del = env_->call("DELETE", "/api/nodes/" + id);
    EXPECT_EQ(del.status, 200);
    EXPECT_EQ(del.body, R"({"ok":true})");
    EXPECT_TRUE(env_->database->loadNodeRows().empty());
    // Removing twice is not a silent success: the second call must report that the node is gone.
    auto again = env_->call("DELETE", "/api/nodes/" + id);
    EXPECT_EQ(again.status, 404);
    EXPECT_EQ(again.body, R"({"error":"node not found","ok":false})");
}

// A free UUID is used as given, so a node created again after a delete takes its old id back;
// every other "id" adds the node under a new one: the reply names the id used.
TEST_F(NodeRoutesTest, AddTakesAFreeIdAndMakesANewOneForAnyOther) {
    // One node stays, so its id is taken; the other is deleted, so its id is free again for the
    // last row.
    const std::string used = addNode(R"({"type":"fake","name":"Tally","ip":"h"})");
    const std::string deleted = addNode(R"({"type":"fake","name":"Gone","ip":"g"})");
    ASSERT_EQ(env_->call("DELETE", "/api/nodes/" + deleted).status, 200);
    const std::string free = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // The upper case rows show that letter case does not matter: an id in use is still recognised
    // as taken, and a freed one comes back in the spelling it had before.
    struct Case {
        const char* what;
        std::string body;
        std::string id; // the id the node must get; empty: a new one
    } cases[] = {
        {"no id", R"({"type":"fake"})", ""},
        {"null", R"({"type":"fake","id":null})", ""},
        {"empty", R"({"type":"fake","id":""})", ""},
        {"in use", R"({"type":"fake","id":")" + used + "\"}", ""},
        {"in use, upper case", R"({"type":"fake","id":")" + Poco::toUpper(used) + "\"}", ""},
        {"no UUID", R"({"type":"fake","id":"not-a-uuid"})", ""},
        {"a number", R"({"type":"fake","id":5})", ""},
        {"the nil UUID", R"({"type":"fake","id":"00000000-0000-0000-0000-000000000000"})", ""},
        {"free", R"({"type":"fake","id":")" + free + "\"}", free},
        {"deleted, upper case", R"({"type":"fake","name":"Back","ip":"h2","id":")" + Poco::toUpper(deleted) + "\"}",
         deleted},
    };
    // Starts without the deleted id, because the last row must be able to insert it.
    std::set<std::string> ids{used};
    for (const auto& c : cases) {
        auto r = env_->call("POST", "/api/nodes", c.body);
        ASSERT_EQ(r.status, 201) << c.what << ": " << r.body;
        const std::string id = jsonObject(r.body)->getValue<std::string>("id");
        EXPECT_EQ(r.body, R"({"id":")" + id + R"(","ok":true})") << c.what;
        if (!c.id.empty()) EXPECT_EQ(id, c.id) << c.what;
        // The insert fails on an id seen before, which catches a new node that was handed the id
        // of an existing one.
        EXPECT_TRUE(ids.insert(id).second) << c.what << ": " << id << " given twice";
        EXPECT_EQ(row(id).id, id) << c.what << ": not stored";
        EXPECT_TRUE(env_->fakes.node(id)) << c.what << ": not running";
    }
    // Eleven in all, the node kept from the start and one for each of the ten rows, so no add
    // replaced another's row.
    EXPECT_EQ(env_->database->loadNodeRows().size(), ids.size());
    EXPECT_EQ(row(deleted).name, "Back");
    // The deleted node had host "g", so "h2" proves that the node now running under the old id is
    // the new one.
    EXPECT_EQ(env_->fakes.node(deleted)->host(), "h2");
    EXPECT_EQ(row(used).name, "Tally"); // the node whose id was asked for is untouched
}

// A node posted back exactly as the list shows it (id, state, version and all) is a copy.
TEST_F(NodeRoutesTest, NodePostedBackAsListedIsACopy) {
    const std::string id = addNode(R"({"type":"fake","name":"Desk","ip":"h","port":9000})");
    auto list = jsonArray(env_->call("GET", "/api/nodes").body);
    ASSERT_EQ(list->size(), 1u);
    std::ostringstream listed;
    list->getObject(0)->stringify(listed);
    // The listed id is in use, so the copy gets a new one, and the members that only the listing
    // writes must not make the add fail.
    const std::string copy = addNode(listed.str());
    EXPECT_NE(copy, id);
    EXPECT_EQ(row(copy).name, "Desk");
    EXPECT_EQ(row(copy).port, 9000);
    EXPECT_EQ(row(id).name, "Desk");
}

TEST_F(NodeRoutesTest, WritesNeedTheAdminRole) {
    // The switch belongs to the process and not to this environment, so it is set back below or
    // writes in later tests would get 403. The checks in between are EXPECTs, which do not leave
    // the test before that happens.
    setStandaloneAdmin(false);
    EXPECT_EQ(env_->call("POST", "/api/nodes", R"({"type":"fake"})").status, 403);
    EXPECT_EQ(env_->call("GET", "/api/nodes").status, 200);
    setStandaloneAdmin(true);
    EXPECT_TRUE(env_->database->loadNodeRows().empty());
}

TEST_F(NodeRoutesTest, FailedDatabaseWriteIsNotSuccess) {
    // Without its table the insert fails while the request itself is valid, so the error can come
    // only from the database write.
    env_->execSql("DROP TABLE tq_1_nodes");
    auto r = env_->call("POST", "/api/nodes", R"({"type":"fake","ip":"h"})");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, R"({"error":"database write failed: saveNode","ok":false})");
    // The failure must reach the log as well as the caller.
    EXPECT_TRUE(env_->log.contains("database write failed: saveNode"));
}

}  // namespace
}  // namespace tvq
