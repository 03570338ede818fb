// A REST change that waited its full time for another caller's transaction (an import holding
// the database's writes) is answered 503 with the reason and Retry-After, and changed nothing.

#include "ApiTestEnv.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tvq {
namespace {

using test::ApiEnv;

struct BusyChange {
    std::string method, uri, body, error;
};

TEST(WritesBusyBesideImport, EveryKindOfChangeIsAnswered503WithTheReasonAndStoresNothing) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    const char* const kBusy = "the database is busy with another change - try again";
    const BusyChange changes[] = {
        {"POST", "/api/store/store", R"({"protocol":"osc","ip":"h","path":"/busy","value":1})",
         "database write failed: data point"},
        {"PUT", "/api/vars/3", R"({"name":"busy","value":"1"})", "database write failed: saveGlobalVar"},
        {"POST", "/api/rules", R"({"name":"busy","language":"lua","code":"return 1"})",
         "database write failed: saveRule"},
        {"POST", "/api/scheduled-tasks", R"({"name":"busy","cron":"0 0 * * *","targetId":"g"})", "save failed"},
        {"POST", "/api/routing-groups", R"({"name":"busy"})", "save failed"},
    };
    const std::string lists[] = {"/api/store", "/api/vars", "/api/rules", "/api/scheduled-tasks",
                                 "/api/routing-groups"};
    std::vector<std::string> before;
    for (const std::string& list : lists) before.push_back(env.call("GET", list).body);

    env.database->setWriteWait(std::chrono::milliseconds(20));
    {
        Database::Batch importing(*env.database); // this thread's: the routes run on the server's
        ASSERT_TRUE(importing.opened());
        for (const BusyChange& c : changes) {
            const auto r = env.call(c.method, c.uri, c.body);
            EXPECT_EQ(r.status, 503) << c.uri;
            EXPECT_EQ(r.header("Retry-After"), "1") << c.uri;
            EXPECT_EQ(r.body, R"({"error":")" + c.error + ": " + kBusy + R"(","ok":false})") << c.uri;
        }
    }
    for (std::size_t i = 0; i < std::size(lists); ++i) EXPECT_EQ(env.call("GET", lists[i]).body, before[i]) << lists[i];
    // Once the import has ended the same changes are stored.
    for (const BusyChange& c : changes) EXPECT_LT(env.call(c.method, c.uri, c.body).status, 300) << c.uri;
}

}  // namespace
}  // namespace tvq
