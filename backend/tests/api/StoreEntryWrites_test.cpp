// Writes of one data point: a body naming an entry by "id" changes that entry and no other, a
// create never writes over an entry made meanwhile, and a device's value stays unless a person
// sent one.

#include "ApiTestEnv.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonObject;

const std::string kSource = R"("protocol":"osc","ip":"1.2.3.4","path":"/tally")";

class StoreEntryWritesTest : public ::testing::Test {
protected:
    test::ApiTempDir dir_;
    std::unique_ptr<ApiEnv> env_ = std::make_unique<ApiEnv>(dir_.path());

    auto post(const std::string& kind, const std::string& body) {
        return env_->call("POST", "/api/store/" + kind, body);
    }
    std::string create(const std::string& kind, const std::string& body) {
        auto r = post(kind, body);
        EXPECT_EQ(r.status, 200) << body << " -> " << r.body;
        return jsonObject(r.body)->getValue<std::string>("id");
    }
    Poco::JSON::Array::Ptr listed(const std::string& kind) {
        return jsonObject(env_->call("GET", "/api/store").body)->getArray(kind);
    }
    Poco::JSON::Object::Ptr entry(const std::string& kind, const std::string& id) {
        auto list = listed(kind);
        for (std::size_t i = 0; i < list->size(); ++i)
            if (list->getObject(i)->getValue<std::string>("id") == id) return list->getObject(i);
        return nullptr;
    }
    std::string snapshot() { return env_->call("GET", "/api/store").body; }
    void deviceSends(const std::string& value) {
        env_->valueStore->ingest("osc", "1.2.3.4", "/tally", Poco::Dynamic::Var(value));
    }
};

// Named by id with another destination, the rule itself takes it, with its name and its value as
// the body sets it: no second rule beside it, never a 404 while it exists.
TEST_F(StoreEntryWritesTest, ARuleNamedByIdTakesTheNewDestination) {
    const struct {
        const char* what;
        std::string members;  // "VERSION" stands for the rule's version as listed
        std::string value;
    } cases[] = {
        {"with a value", R"(,"value":"set")", "set"},
        {"keeping its value", R"(,"keepValue":true)", "live"},
        {"with no value", "", "live"},
        {"with its version", R"(,"keepValue":true,"version":"VERSION")", "live"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ApiTempDir dir;
        env_ = std::make_unique<ApiEnv>(dir.path());
        const std::string id = create("rule", R"({"name":"r","destination":"osc://5.6.7.8/a",)" + kSource + "}");
        deviceSends("live");
        std::string members = c.members;
        if (const auto at = members.find("VERSION"); at != std::string::npos)
            members.replace(at, 7, entry("rule", id)->getValue<std::string>("version"));
        auto r = post("rule", R"({"id":")" + id + R"(","name":"renamed","destination":"osc://5.6.7.8/b",)" + kSource +
                                  members + "}");
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(jsonObject(r.body)->getValue<std::string>("id"), id);
        for (const bool restarted : {false, true}) {
            if (restarted) env_ = std::make_unique<ApiEnv>(dir.path());
            ASSERT_EQ(listed("rule")->size(), 1u) << snapshot();
            auto rule = entry("rule", id);
            ASSERT_TRUE(rule);
            EXPECT_EQ(rule->getValue<std::string>("destination"), "osc://5.6.7.8/b");
            EXPECT_EQ(rule->getValue<std::string>("name"), "renamed");
            // After a restart: the value a person last set.
            EXPECT_EQ(rule->getValue<std::string>("value"), restarted && c.value == "live" ? "" : c.value);
        }
        env_.reset();
    }
}

// A write by id that the entry cannot take is refused and changes nothing: another source, a
// destination another rule of the source has, a version someone saved over.
TEST_F(StoreEntryWritesTest, AWriteByIdTheEntryCannotTakeIsRefused) {
    const std::string rule = create("rule", R"({"name":"r","destination":"osc://5.6.7.8/a",)" + kSource + "}");
    const std::string other = create("rule", R"({"name":"r","destination":"osc://5.6.7.8/b",)" + kSource + "}");
    const std::string store = create("store", R"({"name":"s","value":"1",)" + kSource + "}");
    const std::string version = entry("rule", rule)->getValue<std::string>("version");
    ASSERT_EQ(post("rule", R"({"id":")" + rule + R"(","name":"moved on",)" + kSource + "}").status, 200);
    const std::string before = snapshot();
    const std::string otherSource = R"("protocol":"osc","ip":"1.2.3.4","path":"/other")";
    const std::string sourceRefused =
        "the source of an entry cannot be changed: send its own protocol, ip and path, or create an entry for the "
        "other source";
    const struct {
        const char* what;
        std::string kind;
        std::string body;
        int status;
        std::string error;
        std::string currentId;  // the entry a 409 carries
    } cases[] = {
        {"rule, other source", "rule", R"({"id":")" + rule + R"(",)" + otherSource + "}", 400, sourceRefused, ""},
        {"store entry, other source", "store", R"({"id":")" + store + R"(","name":"s","keepValue":true,)" + otherSource + "}",
         400, sourceRefused, ""},
        {"a sibling's destination", "rule",
         R"({"id":")" + rule + R"(","name":"r","destination":"osc://5.6.7.8/b",)" + kSource + "}", 409,
         "a rule of this source with this destination exists already", other},
        {"saved over since", "rule",
         R"({"id":")" + rule + R"(","name":"r","destination":"osc://5.6.7.8/c","version":")" + version + "\"," + kSource + "}",
         409, "saved elsewhere meanwhile: this is the record as it is now", rule},
        {"with create", "store", R"({"id":")" + store + R"(","create":true,"name":"s",)" + kSource + "}", 400,
         "'create' makes a new entry: send no 'id' with it", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = post(c.kind, c.body);
        EXPECT_EQ(r.status, c.status) << r.body;
        auto reply = jsonObject(r.body);
        EXPECT_EQ(reply->getValue<std::string>("error"), c.error);
        if (!c.currentId.empty()) {
            ASSERT_TRUE(reply->getObject("current")) << r.body;
            EXPECT_EQ(reply->getObject("current")->getValue<std::string>("id"), c.currentId);
        }
        EXPECT_EQ(snapshot(), before);
    }
}

// "create": true makes the entry only when none matches it (a store or subscribe entry: its
// source; a rule: its source and destination); one made meanwhile is answered 409 with the entry
// as listed, and nothing is written over it.
TEST_F(StoreEntryWritesTest, ACreateNeverWritesOverAnEntryMadeMeanwhile) {
    const std::string store = create("store", R"({"name":"Tally A","value":"ON",)" + kSource + "}");
    const std::string rule = create("rule", R"({"name":"r","destination":"osc://5.6.7.8/a",)" + kSource + "}");
    deviceSends("live");
    const struct {
        const char* what;
        std::string kind;
        std::string body;
        std::string existing;  // the entry a 409 carries; "" for a create that makes one
    } cases[] = {
        {"store entry of that source", "store", R"({"create":true,"name":"Tally B",)" + kSource + "}", store},
        {"with a value too", "store", R"({"create":true,"name":"Tally B","value":"",)" + kSource + "}", store},
        {"rule of that source and destination", "rule",
         R"({"create":true,"name":"r2","destination":"osc://5.6.7.8/a",)" + kSource + "}", rule},
        {"rule of another destination", "rule", R"({"create":true,"name":"r3","destination":"osc://5.6.7.8/z",)" + kSource + "}",
         ""},
        {"store entry of a new source", "store", R"({"create":true,"name":"n","protocol":"osc","ip":"h","path":"/new"})", ""},
        {"sourceless rule", "rule", R"({"create":true,"name":"alone"})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = snapshot();
        const std::size_t count = listed(c.kind)->size();
        auto r = post(c.kind, c.body);
        if (c.existing.empty()) {
            ASSERT_EQ(r.status, 200) << r.body;
            EXPECT_EQ(listed(c.kind)->size(), count + 1);
            EXPECT_TRUE(entry(c.kind, jsonObject(r.body)->getValue<std::string>("id")));
            continue;
        }
        ASSERT_EQ(r.status, 409) << r.body;
        auto reply = jsonObject(r.body);
        EXPECT_EQ(reply->getValue<std::string>("error"), "created meanwhile: an entry of this source exists already");
        EXPECT_FALSE(reply->getValue<bool>("ok"));
        auto current = reply->getObject("current");
        ASSERT_TRUE(current) << r.body;
        auto now = entry(c.kind, c.existing);
        EXPECT_EQ(current->getValue<std::string>("id"), c.existing);
        EXPECT_EQ(current->getValue<std::string>("version"), now->getValue<std::string>("version"));
        EXPECT_EQ(current->getValue<std::string>("value"), "live");
        EXPECT_EQ(snapshot(), before) << "written over";
    }
    for (const std::string bad : {R"("yes")", "1", "null", "{}"}) {
        auto r = post("store", R"({"create":)" + bad + R"(,"name":"n","protocol":"osc","ip":"h","path":"/b"})");
        EXPECT_EQ(r.status, 400) << bad;
        EXPECT_EQ(jsonObject(r.body)->getValue<std::string>("error"), "'create' must be true or false") << bad;
    }
}

// A write with no "value" over an entry that exists leaves the value its device or a rule wrote
// last; only a value a person sends replaces it, an empty one too.
TEST_F(StoreEntryWritesTest, AWriteWithoutAValueKeepsTheLiveValue) {
    for (const std::string kind : {"store", "rule", "subscribe"}) {
        SCOPED_TRACE(kind);
        const std::string id = create(kind, R"({"name":"a","value":"set",)" + kSource + "}");
        const struct {
            std::string members;
            std::string value;
        } cases[] = {
            {R"("name":"b")", "live"},
            {R"("name":"c","keepValue":false)", "live"},
            {R"("name":"d","value":"")", ""},
            {R"("name":"e","value":"typed")", "typed"},
        };
        for (const auto& c : cases) {
            deviceSends("live");
            for (const std::string& by : {std::string(), R"("id":")" + id + "\","}) {
                auto r = post(kind, "{" + by + c.members + "," + kSource + "}");
                ASSERT_EQ(r.status, 200) << c.members << by << r.body;
                EXPECT_EQ(entry(kind, id)->getValue<std::string>("value"), c.value) << c.members << by;
                deviceSends("live");
            }
        }
    }
}

// Two creates of one source at once: one makes the entry, the other is told it exists.
TEST_F(StoreEntryWritesTest, OfTwoCreatesAtOnceOneIsRefused) {
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        const std::string source =
            R"("protocol":"mqtt","ip":"127.0.0.1:1883","path":"/studio/)" + std::to_string(round) + "\"";
        std::barrier start(2);
        int statuses[2] = {0, 0};
        std::vector<std::thread> users;
        for (int user = 0; user < 2; ++user)
            users.emplace_back([&, user] {
                start.arrive_and_wait();
                statuses[user] =
                    post("store", R"({"create":true,"name":"Tally )" + std::to_string(user) + "\"," + source + "}").status;
            });
        for (auto& t : users) t.join();
        EXPECT_EQ(std::min(statuses[0], statuses[1]), 200) << round;
        EXPECT_EQ(std::max(statuses[0], statuses[1]), 409) << round;
    }
    EXPECT_EQ(listed("store")->size(), static_cast<std::size_t>(kRounds));
}

}  // namespace
}  // namespace tvq
