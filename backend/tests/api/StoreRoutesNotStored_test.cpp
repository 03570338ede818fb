// A data point change the database did not take is answered with the reason, never 200, and the
// store keeps what the database holds.

#include "ApiTestEnv.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonObject;

// Makes one store entry and one rule while the database still works, then breaks saving in two
// ways and sends the same table of changes under each. Each answer is checked by status and by its
// whole body, and the listing after each round must equal the one taken before the first fault.
// The environment works in dir_, which is declared first and so is destroyed after env_.
class StoreRoutesNotStoredTest : public ::testing::Test {
protected:
    test::ApiTempDir dir_;
    std::unique_ptr<ApiEnv> env_ = std::make_unique<ApiEnv>(dir_.path());

    // The entries of every kind, in id order: an entry put back goes to the end of its list.
    std::multiset<std::string> entries() {
        // A multiset compares two listings whatever their order, yet still notices an entry listed
        // twice.
        std::multiset<std::string> out;
        auto snap = jsonObject(env_->call("GET", "/api/store").body);
        for (const char* kind : {"rule", "store", "subscribe"}) {
            auto list = snap->getArray(kind);
            for (unsigned i = 0; i < list->size(); ++i) {
                std::ostringstream text;
                list->getObject(i)->stringify(text);
                // The inner parentheses make a std::string first; kind + " " alone would add two
                // pointers and not compile.
                out.insert(kind + (" " + text.str()));
            }
        }
        return out;
    }
    std::string create(const std::string& kind, const std::string& body) {
        return jsonObject(env_->call("POST", "/api/store/" + kind, body).body)->getValue<std::string>("id");
    }
};

struct StoreChange {
    std::string method, uri, body;
};

TEST_F(StoreRoutesNotStoredTest, EveryChangeIsRefusedWithTheReason) {
    const std::string store = create("store", R"({"protocol":"osc","ip":"h","path":"/s","value":1})");
    const std::string rule = create("rule", R"({"protocol":"osc","ip":"h","path":"/r","destination":"node://n/a"})");
    // Left open on purpose: each body below appends its own members and the closing brace.
    const std::string onRule = R"({"kind":"rule","id":")" + rule + R"(",)";
    const StoreChange changes[] = {
        {"POST", "/api/store/store", R"({"protocol":"osc","ip":"h","path":"/new","value":1})"},
        {"POST", "/api/store/rule", R"({"protocol":"osc","ip":"h","path":"/new","destination":"node://n/b"})"},
        {"POST", "/api/store/code", onRule + R"("code":"x"})"},
        {"POST", "/api/store/mode", onRule + R"("mode":"string"})"},
        {"POST", "/api/store/destination", onRule + R"("destination":"node://n/c"})"},
        {"POST", "/api/store/active", onRule + R"("active":true})"},
        {"POST", "/api/store/log", onRule + R"("enabled":true})"},
        {"POST", "/api/store/log", onRule + R"("enabled":true,"byName":true})"},
        {"DELETE", "/api/store/store/" + store, ""},
    };
    const auto before = entries();

    // A failure of the database itself (500) and a full disk (507) reach the answer alike.
    struct StoreFault {
        std::function<void()> make;
        int status;
        std::string error;
    } faults[] = {
        {[&] { env_->execSql("DROP TABLE tq_1_datapoints"); }, 500, "database write failed: data point"},
        {[&] {
             env_->valueStore->setPersistCallback(
                 ValueStore::PersistWriter([](const auto&) { return StoreResult::diskFull(); }));
         },
         507, "database write failed: data point: the disk is full"},
    };
    // The order of the faults matters. The dropped table stays dropped, but the second fault
    // replaces the writer, so 507 comes from the callback alone. The other way round, that
    // callback would still answer 507 where 500 is expected.
    for (const StoreFault& fault : faults) {
        fault.make();
        for (const StoreChange& c : changes) {
            const auto r = env_->call(c.method, c.uri, c.body);
            EXPECT_EQ(r.status, fault.status) << c.uri << " " << c.body;
            EXPECT_EQ(r.body, R"({"error":")" + fault.error + R"(","ok":false})") << c.uri;
        }
        // Compared once per fault, after the whole table, so a trace left by one of the changes
        // shows here.
        EXPECT_EQ(entries(), before);
    }
    EXPECT_TRUE(env_->log.contains("database write failed: data point"));
}

}  // namespace
}  // namespace tvq
